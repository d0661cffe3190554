/*
 * Prefixes a failure with the program's name and flushes it at once.
 */
#include "cli/complain.h"

#include <ostream>

namespace cli {

void Complain(Context& context, const std::string& message) {
  context.environment.err << "uvra-cli: " << message << '\n';
  context.environment.err.flush();
}

}  // namespace cli
