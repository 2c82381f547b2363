// The script host's queue of deferred calls, run once per updated frame.
#pragma once

class zR_ScriptQueueSeam {
public:
    virtual ~zR_ScriptQueueSeam() = default;

    virtual void RunQueuedCalls() = 0;
};
