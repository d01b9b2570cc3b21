#include "platform/qt/QtDialogs.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "platform/posix/DialogButtons.h"

namespace vornex::qt {
namespace {

QMessageBox::StandardButton buttonFor(platform::MsgAnswer a) {
  switch (a) {
    case platform::MsgAnswer::OK: return QMessageBox::Ok;
    case platform::MsgAnswer::Cancel: return QMessageBox::Cancel;
    case platform::MsgAnswer::Yes: return QMessageBox::Yes;
    case platform::MsgAnswer::No: return QMessageBox::No;
    case platform::MsgAnswer::Retry: return QMessageBox::Retry;
    case platform::MsgAnswer::Abort: return QMessageBox::Abort;
    case platform::MsgAnswer::Ignore: return QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon iconFor(platform::MsgIcon i) {
  switch (i) {
    case platform::MsgIcon::None: return QMessageBox::NoIcon;
    case platform::MsgIcon::Information: return QMessageBox::Information;
    case platform::MsgIcon::Question: return QMessageBox::Question;
    case platform::MsgIcon::Exclamation: return QMessageBox::Warning;
    case platform::MsgIcon::Critical: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

platform::MsgAnswer QtDialogs::messageBox(const platform::MessageBoxRequest& request) {
  QMessageBox box(iconFor(request.icon), QString::fromStdString(request.title), QString::fromStdString(request.text));
  // Texts are shown as they are: a site, a path or a page's words must never be read as markup.
  box.setTextFormat(Qt::PlainText);
  std::vector<platform::MsgAnswer> answers = posix::buttonsOf(request.buttons);
  std::vector<std::pair<QAbstractButton*, platform::MsgAnswer>> buttons;
  for (platform::MsgAnswer a : answers) buttons.emplace_back(box.addButton(buttonFor(a)), a);
  std::size_t def = request.defaultButton >= 0 ? static_cast<std::size_t>(request.defaultButton) : 0;
  if (def >= buttons.size()) def = 0;
  box.setDefaultButton(static_cast<QPushButton*>(buttons[def].first));
  // Escape and the close button answer as the system's boxes do: Cancel or No where there is one.
  box.setEscapeButton(buttons.back().first);
  for (auto& [b, a] : buttons)
    if (a == platform::MsgAnswer::Cancel) box.setEscapeButton(b);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
  for (auto& [b, a] : buttons)
    if (box.clickedButton() == b) return a;
  return answers.size() == 1 ? answers.front() : platform::MsgAnswer::Cancel;
}

std::optional<std::string> QtDialogs::inputBox(const platform::InputBoxRequest& request) {
  QInputDialog dialog;
  dialog.setWindowTitle(QString::fromStdString(request.title));
  dialog.setLabelText(QString::fromStdString(request.prompt));
  // The prompt is shown as it is, like the message boxes' text.
  for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextEchoMode(request.masked ? QLineEdit::Password : QLineEdit::Normal);
  dialog.setTextValue(QString::fromStdString(request.defaultText));
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  std::string text = dialog.textValue().toStdString();
  if (request.masked) dialog.setTextValue(QString());
  return text;
}

}  // namespace vornex::qt
