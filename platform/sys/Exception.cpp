#include "sys/Exception.h"

namespace sys {

void Abort() { throw EAbort(); }

} // namespace sys
