// Answering the program's own modal dialogs from a test: the dialog runs its loop until answered,
// so the answer is set up before the command that opens it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Answers the next modal dialog that opens with `answer`.
inline void AnswerNextDialog(std::function<void(QDialog&)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer->stop();
    timer->deleteLater();
    answer(*dialog);
  });
  timer->start();
}
