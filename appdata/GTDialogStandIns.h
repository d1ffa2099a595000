#pragma once
// Stand-ins for the dialogs that have not landed: each implements its id's interface and takes
// every call as a no-op. A modal one says that its dialog is not available yet and answers as
// if the user had cancelled (0, or false for the option questions).

#include "appdata/NBDialogController.h"

#include <memory>

// The stand-in of a dialog id (0 to 18); null for any other id.
std::unique_ptr<CNBDialogController> MakeDialogStandIn(int id);
