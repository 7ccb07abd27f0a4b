// Deprecated forwarding header: include "lumetra/nfe/reader.h" (<lumetra/nfe/reader.h>)
// instead. The old path nfe/reader.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/reader.h"
