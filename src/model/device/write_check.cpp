/*
 * Judges a settings write by comparing the image sent with the block read back, and words the
 * outcome. A failed read-back ends the check at once. Otherwise both images become row texts
 * through the same formatter, and each row is compared at its own offset and width. Bytes decide
 * whether a row differs; the texts only describe it.
 */
#include "model/device/write_check.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "model/settings/settings_texts.h"
#include "model/text/hex.h"

namespace model {
namespace {

using protocol::SettingsRow;
using protocol::TSettingsBlock;

std::size_t FieldWidth(SettingsRow::Kind kind) {
  switch (kind) {
    case SettingsRow::Kind::Single: return 4;
    case SettingsRow::Kind::Byte: return 1;
    case SettingsRow::Kind::Word: return 2;
  }
  return 1;
}

// The caller keeps offset + width within the image, as nothing here checks it. A Word at offset 10
// compares bytes 10 and 11.
bool SameBytes(const SettingsImage& a, const SettingsImage& b, std::size_t offset, std::size_t width) {
  return std::equal(a.begin() + static_cast<std::ptrdiff_t>(offset),
                    a.begin() + static_cast<std::ptrdiff_t>(offset + width), b.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Two values that differ in their bytes can show alike in four decimals; the
// bytes then tell them apart.
std::string Shown(const std::string& text, const SettingsImage& bytes, std::size_t offset, std::size_t width,
                  bool sameText) {
  if (!sameText) return text;
  return text + " (bytes " + HexBytes(std::span(bytes).subspan(offset, width)) + ")";
}

}  // namespace

std::optional<std::string> CheckSettingsWrite(const SettingsImage& sent, const SettingsReadOutcome& readBack,
                                              const TSettingsBlock& readBlock, char separator) {
  // This comes before any use of readBlock, which ReadSettings leaves unchanged when the read
  // fails, so it could still hold older settings.
  if (!readBack.Succeeded()) {
    return "Settings could not be read back after writing: " + readBack.failure + ".";
  }
  const SettingsImage& held = readBlock.bytes;
  TSettingsBlock sentBlock;
  sentBlock.bytes = sent;
  const SettingsRowTexts sentTexts = SettingsTexts(sentBlock, separator);
  const SettingsRowTexts heldTexts = SettingsTexts(readBlock, separator);

  // Only the rows' fields are judged: the markers are neither tested nor
  // shown, and the pass-through bytes are the controller's own to keep.
  std::vector<std::string> differences;
  // One index serves the row table, the labels and both text sets, so all must keep the same
  // order.
  for (std::size_t row = 0; row < protocol::kSettingsRows.size(); ++row) {
    const SettingsRow& field = protocol::kSettingsRows[row];
    const std::size_t width = FieldWidth(field.kind);
    if (SameBytes(sent, held, field.offset, width)) continue;
    // Worked out once for both sides, so either both values show their bytes or neither does.
    const bool sameText = sentTexts[row] == heldTexts[row];
    differences.push_back(std::string(kSettingsRowLabels[row]) + ": sent " +
                          Shown(sentTexts[row], sent, field.offset, width, sameText) + ", controller holds " +
                          Shown(heldTexts[row], held, field.offset, width, sameText));
  }
  if (differences.empty()) return std::nullopt;

  std::string text = "Settings not stored as sent: ";
  for (std::size_t i = 0; i < differences.size(); ++i) {
    if (i > 0) text += "; ";
    text += differences[i];
  }
  return text + ".";
}

}  // namespace model
