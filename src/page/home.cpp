#include "page/home.h"

#include "page/layout.h"

#include <QHBoxLayout>

// Quick start: command bar, cards and notes on the left; the IP form, then the quick test and the
// quick-launch list side by side on the right.
HomePage::HomePage(QWidget* parent)
    : QWidget(parent)
{
    // The right column first: its IP panel brings the card controller into being.
    auto* right = new ScrollColumn({});
    auto* left = new ScrollColumn({});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(twoColumns(left, right));
}
