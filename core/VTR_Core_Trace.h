// The narrow trace line of the socket layer:
// "<exe>: [P:<pid>][T:<tid>][<tick ms>][<name>]: " followed by the caller's
// format, into one 4096-character buffer (a longer line is cut).
#pragma once

namespace VTR::Core {

// The running program's file name without its folder, made once per thread.
const char* ThreadExecutableName();

void TraceA(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace VTR::Core
