#pragma once

#include <QStringList>

#include <string>

class QWidget;

namespace quillon::test {

// Every label, check box and option button under root whose caption, measured in its own font
// (with the style's indicator and spacing for the buttons), is wider than the control.
QStringList captionFaults(const QWidget* root);

// Controls of one container that overlap one another, or reach out of their container.
QStringList overlapFaults(const QWidget* root);

// The faults one per line, for a failure message.
std::string faultLines(const QStringList& faults);

} // namespace quillon::test
