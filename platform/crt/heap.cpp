#include "platform/crt.h"

#include <malloc.h>

// The heap keeps freed blocks for reuse, and a block still in use high in
// the heap holds every free page below it; trimming returns those pages
// (the blocks stay the heap's, their memory is the system's again).
int _heapmin() {
  malloc_trim(0);
  return 0;
}
