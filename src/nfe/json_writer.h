// Deprecated forwarding header: include "lumetra/nfe/json_writer.h" (<lumetra/nfe/json_writer.h>)
// instead. The old path nfe/json_writer.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/json_writer.h"
