// Deprecated forwarding header: include "lumetra/nfe/check_report.h" (<lumetra/nfe/check_report.h>)
// instead. The old path nfe/check_report.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/check_report.h"
