#pragma once

// Inside libplatform only: the presenter that shows the screen in an SDL window.

#include <memory>
#include <string>

#include "platform/present/present.h"
#include "platform/ui/application.h"

namespace plat::ui::present {

// Opens the window; null (with `error` set) when the display cannot be used.
std::unique_ptr<Presenter> OpenSdlPresenter(const PresenterOptions& options, std::string& error);
// Closes the window of one that OpenSdlPresenter gave; the object stays usable (and inert).
void CloseSdlPresenter(Presenter& p);

// Plays a tone through SDL's sound; false when there is no sound device.
bool PlayTone(int hz, int ms);
void CloseSound();

}  // namespace plat::ui::present
