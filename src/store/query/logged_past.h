#pragma once
// The chart's past read back from the bench log: what the log holds from
// before this run, laid out as model::History keeps it (minutes beyond the
// full-resolution span, every poll within it), with the times between
// sessions marked as "not running" and the sessions on another adapter
// marked as such, neither of them drawn as a gap without replies. The polls'
// pauses for a settings read or write within the full-resolution span are
// found by the exchanges' events and kept as such, as a live chart keeps them.

#include <chrono>
#include <stop_token>
#include <string>

#include "model/history/history.h"
#include "store/query/log_reader.h"

namespace store {

struct PastQuery {
  // When this run began: its sessions and everything from then on are left out.
  model::WallTime before{};
  // The adapter whose polls are drawn; empty: the one the newest session
  // before `before` names. Sessions that found no adapter are this bench's
  // too (their polls had no reply); those on another adapter are marked.
  std::string adapterPath;
  // The wall clock less the boot clock of the history the past goes before,
  // so that the minutes lie on its timeline exactly.
  std::chrono::milliseconds wallOffset{0};
};

// What the log holds before `query.before`, appended to the empty `into`.
// Returns early, with what was read so far, when `stop` is asked for.
// Throws sqlite::Error when the log cannot be read.
void ReadLoggedPast(LogReader& reader, const PastQuery& query, model::History& into, std::stop_token stop = {});

}  // namespace store
