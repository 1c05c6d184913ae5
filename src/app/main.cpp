// The freeride host: boots the game on our platform.
#include "app/host.h"

int main(int argc, char** argv) {
  return freeride::HostMain(argc, argv);
}
