#pragma once
// What the main window does when the scheduler's window opens and closes: start the
// downloads marked "Scheduled", and pause the running ones, marking them "Scheduled" again.
// Portable; GUI thread only.
class TDownloadSystem;

// Starts every "Scheduled" record in list order; the coordinator queues those over its limit.
void DoOnSchedulerTime(TDownloadSystem& System);
// Pauses every running download and gives its record the status "Scheduled" (state 13).
void DoOnSchedulerTimeOut(TDownloadSystem& System);
