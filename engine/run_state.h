#pragma once
// True from the first to the last step of a run; cleared earlier to ask the run to stop.
extern bool Running;
