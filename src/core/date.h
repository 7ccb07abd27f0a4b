// Deprecated forwarding header: include "lumetra/cfop/date.h" (<lumetra/cfop/date.h>)
// instead. The old path core/date.h keeps working for one release, then goes.
#pragma once

#include "lumetra/cfop/date.h"
