// Deprecated forwarding header: include "lumetra/nfe/csv_writer.h" (<lumetra/nfe/csv_writer.h>)
// instead. The old path nfe/csv_writer.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/csv_writer.h"
