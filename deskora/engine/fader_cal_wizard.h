#pragma once
// The fader calibration wizard's steps, as its window's buttons drive them: while it is open
// it owns the surface port (the main loop is detached and system setting 10 reads 255), sends
// the motors to the marks and takes the positions the faders report. GUI thread only.
#include <string>
#include <vector>

// Shows step 0: clears the positions, backs up both tables, detaches the main loop, holds
// setting 10 at 255 (the main surface code lets the port go) and opens the wizard's port.
void CalWizard_Begin();
bool CalWizard_IsOpen();
int CalWizard_Step();
// Step 0 and 1: the next step. Step 2 (Ok): takes the 0 dB points, writes the calibration
// file and ends the wizard; true then.
bool CalWizard_Next();
// Back one step; what the tables took stays.
void CalWizard_Prev();
// Asks "RESET ALL FADERS'S OFFSET"; on OK every fader gets 128 and 204, backups too, the
// file is written and step 0 shown.
void CalWizard_Raz();
// Restores both tables from the backups and ends the wizard.
void CalWizard_Cancel();
// Ends the wizard (every way out): stops the reader, gives setting 10 back, reopens the
// main surface port, restores the main loop and refreshes as after a page change.
void CalWizard_End();

// The help lines of the current step, the caption of Next and whether Prev is enabled.
std::vector<std::string> CalWizard_HelpLines();
std::string CalWizard_NextCaption();
bool CalWizard_PrevEnabled();
// Faders that kept their old points at the last step change or save (no frame, or a
// measured point on the wrong side of the other one).
std::vector<int> CalWizard_KeptFaders();

// Writes both tables to the calibration file; 1 when written.
int FaderCal_Save();
