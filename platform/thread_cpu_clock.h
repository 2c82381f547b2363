// The processor time of the calling thread: what a piece of work cost itself,
// however long the machine kept it waiting beside other work.
#pragma once

// Seconds the calling thread has run on a processor, counted from an
// arbitrary start; only differences on one thread mean anything.
double GetThreadCpuSeconds();
