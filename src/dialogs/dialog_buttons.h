// Which button closed the open dialog; shared by the three dialogs.
#pragma once

extern bool OkPressed;
extern bool CancelPressed;
