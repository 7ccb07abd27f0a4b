// Deprecated forwarding header: include "lumetra/nfe/table.h" (<lumetra/nfe/table.h>)
// instead. The old path nfe/table.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/table.h"
