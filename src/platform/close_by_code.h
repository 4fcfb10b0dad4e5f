#pragma once

class QWidget;

// A close the program makes (its shut-down, a command's end) as opposed to the user's close
// box or Alt+F4. Windows that refuse the user's close accept this one.
namespace quillon::platform {

// Marks window so that its next close counts as made by code (a close the end of the program
// or of the desktop session is about to make).
void allowCloseByCode(QWidget* window);
// Marks window as closed by code and closes it.
void closeByCode(QWidget* window);

// True inside the close that closeByCode started, and afterwards.
bool isClosingByCode(const QWidget* window);

} // namespace quillon::platform
