#include "platform/ui/event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

QtEventPump::QtEventPump() : wake_(std::make_unique<QTimer>()) {
  wake_->setSingleShot(true);
  // The frame limiter sleeps through this timer; a coarse timer would cost frames.
  wake_->setTimerType(Qt::PreciseTimer);
}

QtEventPump::~QtEventPump() = default;

void QtEventPump::ProcessPending() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtEventPump::WaitForEvents(int timeoutMs) {
  if (timeoutMs >= 0) wake_->start(timeoutMs);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  wake_->stop();
}
