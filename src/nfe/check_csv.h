// Deprecated forwarding header: include "lumetra/nfe/check_csv.h" (<lumetra/nfe/check_csv.h>)
// instead. The old path nfe/check_csv.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/check_csv.h"
