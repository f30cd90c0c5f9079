/*
 * Gives property readers the optional reset time as a QVariant.
 */
#include "Usage/LimitWindow.h"

QVariant LimitWindow::resetsAtValue() const
{
    return nullable(resetsAt);
}
