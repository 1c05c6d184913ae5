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

// Nothing can hold a page's start-up for a signal to end.
StartUpWatch::StartUpWatch() = default;
StartUpWatch::~StartUpWatch() = default;

Interrupted::Interrupted(int signal_)
    : std::runtime_error("interrupted by signal " + std::to_string(signal_)), signal(signal_) {}

void Check() {}

}  // namespace freeride::Interrupt
