// One event call waiting for the next pass of queued script calls.
#pragma once

#include <string>

#include "core/data/data_script_function.h"

struct zR_DeferredScriptCall {
    // Shares the script with whoever queued it.
    zR_DataScriptFunction function;
    std::string sSender;
};
