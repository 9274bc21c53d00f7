#pragma once

class QWidget;

// "编辑启动器" for the saved login at this position of the controller's list: seven labelled inputs
// filled from the row, the protocol menu, "返回不保存" and "返回并保存". A click beside it does not close it.
void termEditWindow(QWidget* context, int index);
