// Deprecated forwarding header: include "lumetra/cfop/edition.h" (<lumetra/cfop/edition.h>)
// instead. The old path core/edition.h keeps working for one release, then goes.
#pragma once

#include "lumetra/cfop/edition.h"
