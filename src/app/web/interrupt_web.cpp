// A page gets no signals: closing the tab ends it outright. Nothing is ever noted.
#include "app/interrupt.h"

#include <string>

namespace freeride::Interrupt {

void Catch() {}
int Signal() {
  return 0;
}
int WakeFd() {
  return -1;
}
void EndIfNoted() {}

Interrupted::Interrupted(int signal_)
    : std::runtime_error("interrupted by signal " + std::to_string(signal_)), signal(signal_) {}

void Check() {}

}  // namespace freeride::Interrupt
