// tovik: a USI engine on standard input and output.

#include "engine/OVE_UsiManager.h"

int main() {
  OVE::UsiManager manager;
  manager.Start();
  manager.Join();
  return 0;
}
