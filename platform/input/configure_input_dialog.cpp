// The Configure Input dialog: one row per action with its keyboard key and its controller control.
#include "platform/input/configure_input_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column numbers of the table. The Action and Keyboard columns hold plain items. The Controller
// column holds a combo box set as the cell widget.
enum Column { kActionColumn, kKeyColumn, kControlColumn };

// Indices offered in the controller column for each kind of control.
constexpr int kAxisChoices = 8;
constexpr int kHatChoices = 4;
constexpr int kButtonChoices = 32;

// Builds the combo box entries for an action. The empty control always comes first, so it is entry
// 0 of every box. Every index of the one control kind matching the action's kind follows it. For
// example, an axis action gets 1 + 8 = 9 entries and a button action gets 1 + 32 = 33.
std::vector<ControllerControl> ControlChoices(ActionKind kind) {
  std::vector<ControllerControl> choices = {ControllerControl{}};
  const auto add = [&](ControllerControl::Kind controlKind, int count) {
    for (int i = 0; i < count; ++i) choices.push_back({controlKind, static_cast<uint8_t>(i)});
  };
  switch (kind) {
    case ActionKind::kAxis: add(ControllerControl::Kind::kAxis, kAxisChoices); break;
    case ActionKind::kHat: add(ControllerControl::Kind::kHat, kHatChoices); break;
    case ActionKind::kButton: add(ControllerControl::Kind::kButton, kButtonChoices); break;
  }
  return choices;
}

// Converts a UTF-8 std::string by passing its length explicitly, so the text needs no terminating
// null.
QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// The dialog edits only its own copy map_. The caller's map changes only through
// RunConfigureInputDialog, after Ok.
ConfigureInputDialog::ConfigureInputDialog(const InputActionMap& map, QWidget* parent)
    : QDialog(parent), map_(map) {
  setWindowTitle(QStringLiteral("Configure Input"));
  table_ = new QTableWidget(kInputActionCount, 3, this);
  table_->setHorizontalHeaderLabels({QStringLiteral("Action"), QStringLiteral("Keyboard"), QStringLiteral("Controller")});
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

  for (int i = 0; i < kInputActionCount; ++i) {
    const InputAction& action = kInputActions[i];
    table_->setItem(i, kActionColumn, new QTableWidgetItem(QString::fromLatin1(action.name)));
    table_->setItem(i, kKeyColumn, new QTableWidgetItem());
    auto* box = new QComboBox(table_);
    for (ControllerControl control : ControlChoices(action.kind)) {
      // Each entry's data packs the control kind into bits 8 and up and the index into the low 8
      // bits. For example, kind value 2 with index 5 gives 2 << 8 | 5 = 517. ShowRow's findData
      // and the handler below use the same packing, so all three must stay in step.
      box->addItem(Text(ControllerControlText(control)), QVariant::fromValue(static_cast<int>(control.kind) << 8 | control.index));
    }
    // ShowRow's setCurrentIndex also emits currentIndexChanged. updatingRows_ keeps that redisplay
    // from binding again. A choice of -1 means the box has no current entry.
    connect(box, &QComboBox::currentIndexChanged, this, [this, i, box](int choice) {
      if (updatingRows_ || choice < 0) return;
      const int data = box->itemData(choice).toInt();
      BindControl(i, {static_cast<ControllerControl::Kind>(data >> 8), static_cast<uint8_t>(data & 0xFF)});
    });
    table_->setCellWidget(i, kControlColumn, box);
  }

  setKeyButton_ = new QPushButton(QStringLiteral("Set Key"), this);
  clearKeyButton_ = new QPushButton(QStringLiteral("Clear Key"), this);
  auto* defaultsButton = new QPushButton(QStringLiteral("Defaults"), this);
  prompt_ = new QLabel(this);
  connect(setKeyButton_, &QPushButton::clicked, this, &ConfigureInputDialog::StartKeyCapture);
  connect(clearKeyButton_, &QPushButton::clicked, this, &ConfigureInputDialog::ClearKey);
  connect(defaultsButton, &QPushButton::clicked, this, &ConfigureInputDialog::RestoreDefaults);
  // Only button actions can have a keyboard key, so Set Key and Clear Key are enabled only while a
  // button row is selected.
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
    const int row = SelectedAction();
    const bool keyable = row >= 0 && kInputActions[row].kind == ActionKind::kButton;
    setKeyButton_->setEnabled(keyable);
    clearKeyButton_->setEnabled(keyable);
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* tools = new QHBoxLayout;
  tools->addWidget(setKeyButton_);
  tools->addWidget(clearKeyButton_);
  tools->addWidget(defaultsButton);
  tools->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(tools);
  layout->addWidget(prompt_);
  layout->addWidget(buttons);
  resize(520, 640);

  // The rows are filled only once every combo box exists, because ShowRow reads them.
  for (int i = 0; i < kInputActionCount; ++i) ShowRow(i);
  // Selecting a row also runs the selection handler above, which sets the enabled state of the key
  // buttons.
  SelectAction(7);  // "Button 0"
}

// Ends a capture still running when the dialog goes away, which removes the application-wide event
// filter.
ConfigureInputDialog::~ConfigureInputDialog() {
  if (capturing_) StopKeyCapture();
}

// Non-button actions show an empty key cell, and an unbound key shows "None". If the map holds a
// control the box does not offer, such as axis index 8 or above, the box falls back to entry 0.
void ConfigureInputDialog::ShowRow(int i) {
  updatingRows_ = true;
  const bool keyable = kInputActions[i].kind == ActionKind::kButton;
  table_->item(i, kKeyColumn)->setText(!keyable ? QString()
                                       : map_.keys[i] == kNoKey ? QStringLiteral("None")
                                                                : Text(KeyCodeName(map_.keys[i])));
  QComboBox* box = ControlBox(i);
  const ControllerControl control = map_.controls[i];
  const int choice = box->findData(static_cast<int>(control.kind) << 8 | control.index);
  box->setCurrentIndex(choice >= 0 ? choice : 0);
  updatingRows_ = false;
}

QComboBox* ConfigureInputDialog::ControlBox(int i) const {
  return static_cast<QComboBox*>(table_->cellWidget(i, kControlColumn));
}

void ConfigureInputDialog::SelectAction(int i) { table_->selectRow(i); }

// Returns -1 when no row is selected. With single selection there is at most one row.
int ConfigureInputDialog::SelectedAction() const {
  const auto rows = table_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

// Refuses a second capture while one is running, so the filter is installed only once.
void ConfigureInputDialog::StartKeyCapture() {
  const int i = SelectedAction();
  if (i < 0 || kInputActions[i].kind != ActionKind::kButton || capturing_) return;
  capturing_ = true;
  prompt_->setText(QStringLiteral("Press a key for \"%1\" (Esc to cancel)").arg(QString::fromLatin1(kInputActions[i].name)));
  // Whichever child has the focus, the key comes here first.
  QCoreApplication::instance()->installEventFilter(this);
}

void ConfigureInputDialog::StopKeyCapture() {
  capturing_ = false;
  prompt_->clear();
  QCoreApplication::instance()->removeEventFilter(this);
}

// Only events for widgets in this dialog's window are handled; all others pass on.
// ShortcutOverride is accepted so the key arrives as a KeyPress instead of firing a shortcut.
// Auto-repeats are swallowed. The first real press ends the capture, and Esc or an unrecognised
// key binds nothing. Returning true consumes the key, so Enter, for example, does not also press
// Ok.
bool ConfigureInputDialog::eventFilter(QObject* watched, QEvent* event) {
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (!capturing_ || widget == nullptr || widget->window() != this) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();  // no shortcut takes the key we are waiting for
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->isAutoRepeat()) return true;
  const KeyCode code = KeyCodeFromKeyEvent(*key, ScanCodeKindForPlatform(QGuiApplication::platformName().toStdString()));
  const int i = SelectedAction();
  StopKeyCapture();
  if (code != kKeyEscape && code != kNoKey && i >= 0) BindKey(i, code);
  return true;
}

// A key belongs to at most one action, so any other action holding the same key loses it first.
// kNoKey never clears other rows, which lets Clear Key leave them alone.
void ConfigureInputDialog::BindKey(int i, KeyCode key) {
  for (int other = 0; other < kInputActionCount; ++other) {
    if (other != i && key != kNoKey && map_.keys[other] == key) {
      map_.keys[other] = kNoKey;
      ShowRow(other);
    }
  }
  map_.keys[i] = key;
  ShowRow(i);
}

// The same rule applies to controller controls: one action per control. Only the empty kind may be
// held by any number of actions.
void ConfigureInputDialog::BindControl(int i, ControllerControl control) {
  for (int other = 0; other < kInputActionCount; ++other) {
    if (other != i && control.kind != ControllerControl::Kind::kNone && map_.controls[other] == control) {
      map_.controls[other] = {};
      ShowRow(other);
    }
  }
  map_.controls[i] = control;
  ShowRow(i);
}

void ConfigureInputDialog::ClearKey() {
  const int i = SelectedAction();
  if (i >= 0) BindKey(i, kNoKey);
}

// Replaces only the dialog's copy of the map. The caller keeps its map if the dialog is cancelled.
void ConfigureInputDialog::RestoreDefaults() {
  map_ = DefaultActionMap();
  for (int i = 0; i < kInputActionCount; ++i) ShowRow(i);
}

// Returns false and leaves map untouched unless the dialog is accepted with Ok.
bool RunConfigureInputDialog(QWidget* parent, InputActionMap& map) {
  ConfigureInputDialog dialog(map, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  map = dialog.Map();
  return true;
}
