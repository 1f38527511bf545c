#pragma once
// The window's own flag: true from the first to the last step of a run; cleared earlier (Abort,
// a close request) to ask the run to stop, which the window passes on as the run's stop request.
extern bool Running;
