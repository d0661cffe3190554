#include "extended_decimal.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace platform {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 extended format (64-bit significand)");

namespace {

constexpr int kExponentBias = 16383;
constexpr int kFractionBits = 63;  // below the explicit integer bit
constexpr std::uint16_t kInfiniteExponent = 0x7FFF;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// The largest exact value is a 64-bit significand times 2^16320 (16384 bits);
// the smallest is the same times 5^16445 over 10^16445 (under 38400 bits).
constexpr int kLimbBits = 32;
constexpr int kMaxLimbs = 1201;
constexpr std::uint32_t kChunk = 1'000'000'000;  // nine decimal digits per chunk
constexpr int kChunkDigits = 9;
constexpr int kMaxChunks = 1290;

// A non-negative integer of up to kMaxLimbs 32-bit limbs, least significant
// first, with just the operations that a decimal expansion needs. Limbs at
// and above size_ are never read.
class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> kLimbBits);
    size_ = limbs_[1] != 0 ? 2 : limbs_[0] != 0 ? 1 : 0;
  }

  bool IsZero() const { return size_ == 0; }

  void ShiftLeft(int bits) {
    if (size_ == 0) return;
    const int whole = bits / kLimbBits;
    const int part = bits % kLimbBits;
    limbs_[size_] = 0;
    if (part != 0) {
      for (int i = size_; i > 0; --i) limbs_[i] = limbs_[i] << part | limbs_[i - 1] >> (kLimbBits - part);
      limbs_[0] <<= part;
    }
    const int size = size_ + 1;
    std::copy_backward(limbs_.begin(), limbs_.begin() + size, limbs_.begin() + size + whole);
    std::fill_n(limbs_.begin(), whole, 0u);
    size_ = size + whole;
    Trim();
  }

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> kLimbBits;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void MultiplyByPowerOfFive(int power) {
    // 5^0 to 5^13, the powers that fit in 32 bits.
    static constexpr std::array<std::uint32_t, 14> kPowersOfFive = [] {
      std::array<std::uint32_t, 14> powers{};
      std::uint32_t value = 1;
      for (auto& entry : powers) {
        entry = value;
        if (&entry != &powers.back()) value *= 5;
      }
      return powers;
    }();
    constexpr int kLargest = static_cast<int>(kPowersOfFive.size()) - 1;
    for (; power >= kLargest; power -= kLargest) MultiplyBy(kPowersOfFive[kLargest]);
    if (power > 0) MultiplyBy(kPowersOfFive[static_cast<std::size_t>(power)]);
  }

  // Divides in place by a constant (which the compiler turns into a
  // multiplication); returns the remainder.
  template <std::uint32_t kDivisor>
  std::uint32_t DivideBy() {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t dividend = remainder << kLimbBits | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(dividend / kDivisor);
      remainder = dividend % kDivisor;
    }
    Trim();
    return static_cast<std::uint32_t>(remainder);
  }

 private:
  void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, kMaxLimbs> limbs_;  // only [0, size_) hold the value
  int size_ = 0;
};

// How many decimal digits a non-zero chunk has.
int DigitCount(std::uint32_t chunk) {
  int count = 1;
  while (count < kChunkDigits && chunk >= kPowersOfTen[static_cast<std::size_t>(count)]) ++count;
  return count;
}

}  // namespace

ExtendedParts Decompose(long double value) {
  // The ten bytes of the format: the significand, then sign and exponent.
  std::array<unsigned char, sizeof(long double)> bytes{};
  std::memcpy(bytes.data(), &value, sizeof value);
  ExtendedParts parts;
  std::memcpy(&parts.significand, bytes.data(), sizeof parts.significand);
  std::uint16_t signAndExponent = 0;
  std::memcpy(&signAndExponent, bytes.data() + sizeof parts.significand, sizeof signAndExponent);
  parts.negative = (signAndExponent & 0x8000) != 0;
  parts.biasedExponent = signAndExponent & 0x7FFF;
  return parts;
}

ExtendedKind Classify(const ExtendedParts& parts) {
  if (parts.biasedExponent == 0) return ExtendedKind::Finite;
  if ((parts.significand & kIntegerBit) == 0) return ExtendedKind::NotANumber;
  if (parts.biasedExponent != kInfiniteExponent) return ExtendedKind::Finite;
  return parts.significand == kIntegerBit ? ExtendedKind::Infinite : ExtendedKind::NotANumber;
}

DecimalDigits ExpandTo18Digits(const ExtendedParts& parts) {
  std::uint64_t significand = parts.significand;
  if (significand == 0) return {};
  // value = significand * 2^binaryExponent; exponent zero scales like exponent one.
  int binaryExponent = std::max<int>(parts.biasedExponent, 1) - kExponentBias - kFractionBits;
  const int zeros = std::countr_zero(significand);  // smaller numbers, same value
  significand >>= zeros;
  binaryExponent += zeros;

  // An integer whose decimal digits are the value's: significand * 2^e, or
  // significand * 5^e with the decimal point e digits from the right.
  BigUnsigned integer(significand);
  int fractionDigits = 0;
  if (binaryExponent >= 0) {
    integer.ShiftLeft(binaryExponent);
  } else {
    fractionDigits = -binaryExponent;
    integer.MultiplyByPowerOfFive(fractionDigits);
  }

  // Nine digits at a time from the right.
  std::array<std::uint32_t, kMaxChunks> chunks;
  int chunkCount = 0;
  while (!integer.IsZero()) chunks[chunkCount++] = integer.DivideBy<kChunk>();

  // From the left: the first 19 digits as one number (18 and the one that
  // decides the rounding), and whether any digit after them is not zero.
  constexpr int kHeadDigits = kExpansionDigits + 1;
  int headDigits = DigitCount(chunks[chunkCount - 1]);
  const int totalDigits = headDigits + kChunkDigits * (chunkCount - 1);
  std::uint64_t head = chunks[chunkCount - 1];
  bool restNonZero = false;
  for (int i = chunkCount - 2; i >= 0; --i) {
    const int taken = std::min(kChunkDigits, kHeadDigits - headDigits);
    const auto below = static_cast<std::uint32_t>(kPowersOfTen[static_cast<std::size_t>(kChunkDigits - taken)]);
    head = head * kPowersOfTen[static_cast<std::size_t>(taken)] + chunks[i] / below;
    restNonZero = restNonZero || chunks[i] % below != 0;
    headDigits += taken;
  }

  DecimalDigits result;
  result.exponent = totalDigits - 1 - fractionDigits;
  if (headDigits == kHeadDigits) {
    // Round to nearest at 18 digits, ties to even; 999...9 carries to 1000...0.
    const std::uint64_t decider = head % 10;
    head /= 10;
    headDigits = kExpansionDigits;
    if (decider > 5 || (decider == 5 && (restNonZero || head % 2 == 1))) {
      ++head;
      if (head == kPowersOfTen[kExpansionDigits]) {
        head = 1;
        headDigits = 1;
        ++result.exponent;
      }
    }
  }
  while (head % 10 == 0) {  // head is not zero, as the value is not
    head /= 10;
    --headDigits;
  }
  result.digits = head;
  result.count = headDigits;
  return result;
}

}  // namespace platform
