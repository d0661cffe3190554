#pragma once
// Telling a fetch reply that can answer a status request from one that
// cannot. The status block is 49 bytes and the settings block 47: a reply
// whose length byte gives the settings block's size is a settings block (one
// a controller kept queued when it dropped the status request after it), and
// none of it may pass for status. Any other length, part of a status block
// or more than one, is the status request's answer.

#include "protocol/reply.h"
#include "protocol/settings_block.h"

namespace protocol {

inline bool CanAnswerStatusRequest(const TReply& reply) {
  return reply[kReplyLengthByte] != TSettingsBlock::kSize;
}

}  // namespace protocol
