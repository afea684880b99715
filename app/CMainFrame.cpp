#include "app/CMainFrame.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolBar>
#include <QUrl>
#include <QVariant>
#include <QWidgetAction>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CommandTable.h"
#include "app/DroppedFiles.h"
#include "app/commands/EditCommands.h"
#include "app/ui/ToolbarPictures.h"
#include "app/document/UserLayerManager.h"
#include "app/view/CKivView.h"
#include "app/commands/ViewScaleCommands.h"
#include "furniture/FloatingWindowRules.h"
#include "platform/Settings.h"
#include "platform/ui/WindowUtil.h"

namespace {

struct ToolbarSpec {
  int id;
  const char* caption;
  std::vector<int> buttons;  // command numbers, 0 a separator
};

const std::vector<ToolbarSpec>& Toolbars() {
  static const std::vector<ToolbarSpec> kToolbars = {
      {CMainFrame::kStandardBar,
       "標準",
       {57600, 57601, 57603, 32771, 32772, 32777, 57609, 32778, 0, 57643, 57644, 0, 32791,
        33088, 0, 32782, 0, 32831, 32832, 32833, 32834, 0, 33085, 32783, 0, 33086, 0, 32891,
        33087, 0, 33108}},
      {CMainFrame::kEditLayerBar, "編集レイヤ", {commands::kEditLayerCombo, 0, 32841}},
      {CMainFrame::kInfoBar, "情報・計測", {32921, 32922, 32923, 32927, 33001, 33002}},
      {CMainFrame::kImageAlignBar,
       "画像位置合せ",
       {33046, 33047, 0, 33041, 33043, 33042, 33044}},
  };
  return kToolbars;
}

const ToolbarSpec* FindToolbar(int id) {
  for (const ToolbarSpec& spec : Toolbars()) {
    if (spec.id == id) return &spec;
  }
  return nullptr;
}

constexpr QSize kButtonPictureSize(16, 15);
// The drop-down list of the edit-layer combo box is this many pixels high.
constexpr int kLayerComboDropHeight = 300;
// Toolbar buttons and status panes are brought up to date at this interval while the
// program waits for input; each update handler is a constant-time test.
constexpr int kIdleUpdateMs = 100;

// The widths of the scale, coordinate and elevation panes are those of these texts.
constexpr const char* kPaneSamples[CKivStatusBar::kPaneCount] = {
    nullptr, nullptr, " 1：340,000,000#", " N 35:00:00.00##E 135:00:00.00#", " H: 1000.00 m#"};
constexpr int kScaleBarPaneWidth = 180;

// The window rectangle in the settings section "Settings", and its default.
constexpr const char* kSettingsSection = "Settings";
constexpr int kDefaultLeft = 0;
constexpr int kDefaultTop = 0;
constexpr int kDefaultRight = 600;
constexpr int kDefaultBottom = 480;

constexpr const char* kMenuPathSeparator = " > ";

// The sixth top-level menu (after "レイヤ(&L)") carries the joined table's commands; its
// title names the kind of table the edit layer has.
constexpr int kDataMenuPosition = 5;
constexpr const char* kCsvMenuTitle = "CSVデータ(&C)";
constexpr const char* kDbfMenuTitle = "DBFデータ(&D)";

}  // namespace

std::vector<std::string> MakeLayerComboTexts(const std::vector<LayerComboEntry>& entries) {
  static constexpr int kLastNumber = 999;
  std::vector<std::string> texts;
  texts.reserve(entries.size());
  std::unordered_set<std::string> taken;
  // Per text, the first number that may still be free: texts are only ever added, so every
  // number below it stays taken and a later search for the same text starts there.
  std::unordered_map<std::string, int> firstCandidate;
  for (const LayerComboEntry& entry : entries) {
    std::string text = (entry.modified ? "* " : "  ") + entry.displayName;
    if (taken.contains(text)) {
      int& n = firstCandidate.try_emplace(text, 2).first->second;
      for (; n <= kLastNumber; ++n) {
        std::string numbered = text + "[" + std::to_string(n) + "]";
        if (!taken.contains(numbered)) {
          text = std::move(numbered);
          ++n;
          break;
        }
      }
    }
    taken.insert(text);
    texts.push_back(std::move(text));
  }
  return texts;
}

CKivMenuBar::CKivMenuBar(QWidget* parent) : QMenuBar(parent) { setCursor(Qt::ArrowCursor); }

CKivStatusBar::CKivStatusBar(CKivApp* app, QWidget* parent) : QStatusBar(parent), app_(app) {
  setObjectName("59393");
  // Borders are the panes' own: the prompt pane and the scale-bar pane have none.
  setStyleSheet("QStatusBar::item { border: none; }");
  QFontMetrics metrics(font());
  for (int i = 0; i < kPaneCount; ++i) {
    auto* pane = new QLabel(this);
    pane->setObjectName(QString::number(PaneId(i)));
    const CommandRow* row = commands::Find(PaneId(i));
    if (row != nullptr && row->text != nullptr) pane->setText(QString::fromUtf8(row->text));
    panes_[static_cast<std::size_t>(i)] = pane;
    if (i == 0) {
      addWidget(pane, 1);
      continue;
    }
    int width = kScaleBarPaneWidth;
    if (i >= kScalePane) {
      pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      width = metrics.horizontalAdvance(QString::fromUtf8(kPaneSamples[i]));
    }
    widths_[static_cast<std::size_t>(i)] = width;
    pane->setFixedWidth(width + 2 * pane->frameWidth());
    addPermanentWidget(pane);
  }
}

int CKivStatusBar::PaneId(int index) {
  static constexpr int kIds[kPaneCount] = {0, commands::kIndicatorScaleBar,
                                           commands::kIndicatorScale,
                                           commands::kIndicatorCoordinates,
                                           commands::kIndicatorElevation};
  return index >= 0 && index < kPaneCount ? kIds[index] : -1;
}

void CKivStatusBar::SetPaneText(int index, const QString& text) {
  if (index < 0 || index >= kPaneCount) return;
  QLabel* pane = Pane(index);
  if (pane->text() == text) return;
  pane->setText(text);
  pane->repaint();
}

void CKivStatusBar::mousePressEvent(QMouseEvent* event) {
  QLabel* pane = Pane(kScalePane);
  const QPoint p = pane->mapFromGlobal(event->globalPosition().toPoint());
  if (event->button() != Qt::LeftButton || !pane->rect().contains(p) || app_ == nullptr ||
      app_->View() == nullptr) {
    QStatusBar::mousePressEvent(event);
    return;
  }
  RunScaleList(*app_->View(), QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()));
}

bool CKivStatusBar::IsCursorOverScalePane() const {
  QLabel* pane = Pane(kScalePane);
  return pane->isVisible() && pane->rect().contains(pane->mapFromGlobal(QCursor::pos()));
}

std::string CMainFrame::Title() {
  return std::string(CKivApp::kApplicationName) + " v" + CKivApp::kVersion;
}

CMainFrame::CMainFrame(CKivApp* app, CKivDoc* doc) : app_(app), doc_(doc) {
  router_.SetTarget(CommandRouter::kDocument, doc);
  router_.SetTarget(CommandRouter::kFrame, this);
  router_.SetTarget(CommandRouter::kApplication, app);

  MapCommand(commands::kViewToolbar, [this] { OnViewToolbar(); });
  MapUpdate(commands::kViewToolbar, [this](CommandUI& ui) {
    ui.Enable();
    ui.SetCheck(IsBarShown(kStandardBar));
  });
  MapCommand(commands::kViewEditLayerBar,
             [this] { ShowBar(kEditLayerBar, !IsBarShown(kEditLayerBar)); });
  MapUpdate(commands::kViewEditLayerBar, [this](CommandUI& ui) {
    ui.Enable();
    ui.SetCheck(IsBarShown(kEditLayerBar));
  });
  MapCommand(commands::kViewImageAlignBar,
             [this] { ShowBar(kImageAlignBar, !IsBarShown(kImageAlignBar)); });
  MapUpdate(commands::kViewImageAlignBar, [this](CommandUI& ui) {
    ui.Enable();
    ui.SetCheck(IsBarShown(kImageAlignBar));
  });

  // The edit-layer box's command from a key or a menu: the box's entry is taken only while
  // the box has the keyboard focus (the user is working in it); otherwise the box gets the
  // focus, so that the next keys choose a layer there.
  MapCommand(commands::kEditLayerCombo, [this] {
    if (doc_ == nullptr || layerCombo_ == nullptr) return;
    if (layerCombo_->hasFocus()) {
      doc_->Users().SelectEditLayer(LayerComboItem(layerCombo_->currentIndex()));
    } else {
      FocusLayerCombo();
    }
  });

  idleTimer_.setInterval(kIdleUpdateMs);
  QObject::connect(&idleTimer_, &QTimer::timeout, this, [this] { OnIdleUpdateCmdUI(); });
  if (doc_ != nullptr) {
    QObject::connect(doc_, &CKivDoc::DocumentChanged, this,
                     [this](unsigned what, const FRECT&) { OnDocumentChanged(what); });
  }
}

void CMainFrame::OnDocumentChanged(unsigned what) {
  if ((what & CKivDoc::kChangeEditLayer) != 0) {
    const bool dbf = UserLayerManager::IsDbfLayer(doc_->Users().EditLayer());
    const std::string wanted = dbf ? kDbfMenuTitle : kCsvMenuTitle;
    if (TopMenuTitle(kDataMenuPosition) != wanted) SetTopMenuTitle(kDataMenuPosition, wanted);
  }
  if ((what & CKivDoc::kChangeTitle) != 0) {
    setWindowTitle(QString::fromStdString(doc_->MakeTitle(Title())));
    RefreshLayerCombo(*doc_);
  }
}

CMainFrame::~CMainFrame() {
  idleTimer_.stop();
  // The floating windows are owned windows of this one: they go with the document's objects
  // before Qt would delete them as children.
  if (doc_ != nullptr) doc_->CloseAllFurniture();
}

int CMainFrame::OnCreate() {
  setWindowTitle(QString::fromStdString(Title()));
  setAcceptDrops(true);
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  menuBar_ = new CKivMenuBar(this);
  setMenuBar(menuBar_);

  for (int id : kToolbarOrder) {
    const ToolbarSpec* spec = FindToolbar(id);
    if (spec == nullptr) return -1;
    auto* bar = new QToolBar(QString::fromUtf8(spec->caption), this);
    bar->setObjectName(QString::number(id));
    bar->setIconSize(kButtonPictureSize);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setContentsMargins(0, 0, 0, 0);
    toolBars_[id] = bar;
    // One row at the top, left to right in creation order.
    addToolBar(Qt::TopToolBarArea, bar);
    OnToolbarReset(id);
  }

  statusBar_ = new CKivStatusBar(app_, this);
  setStatusBar(statusBar_);

  RebuildMenus();

  platform::Settings& settings = platform::Settings::Instance();
  int left = settings.GetInt(kSettingsSection, "left", kDefaultLeft);
  int top = settings.GetInt(kSettingsSection, "top", kDefaultTop);
  int right = settings.GetInt(kSettingsSection, "right", kDefaultRight);
  int bottom = settings.GetInt(kSettingsSection, "bottom", kDefaultBottom);
  QRect rect(left, top, right - left, bottom - top);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    rect = platform::ClampRectToScreenSize(rect, screen->geometry().size());
  }
  // The stored rectangle is the window's position with its frame and the size of its
  // inside: the frame's size is the window manager's and is not known before it is shown.
  resize(rect.size());
  move(rect.topLeft());
  lastPosition_ = rect.topLeft();

  OnIdleUpdateCmdUI();
  idleTimer_.start();
  return 0;
}

void CMainFrame::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  FollowMove(pos());
}

void CMainFrame::FollowMove(const QPoint& position) {
  if (!IsFollowedMainWindowPosition(position.x(), position.y())) return;
  const QPoint d = position - lastPosition_;
  lastPosition_ = position;
  if (doc_ != nullptr && !d.isNull()) doc_->FollowMainWindowMove(d.x(), d.y());
}

void CMainFrame::SetViewTarget(CommandTarget* view) {
  router_.SetTarget(CommandRouter::kView, view);
  RebuildMenus();
  OnIdleUpdateCmdUI();
}

QToolBar* CMainFrame::ToolBar(int id) const {
  auto it = toolBars_.find(id);
  return it == toolBars_.end() ? nullptr : it->second;
}

QAction* CMainFrame::Action(int id) {
  auto it = actions_.find(id);
  if (it != actions_.end()) return it->second;

  auto* action = new QAction(this);
  action->setObjectName(QString::number(id));
  const CommandRow* row = commands::Find(id);
  std::string tooltip = commands::Tooltip(id);
  if (row != nullptr && row->text != nullptr) {
    action->setText(QString::fromUtf8(row->text));
  } else {
    action->setText(QString::fromStdString(tooltip));
  }
  if (!tooltip.empty()) action->setToolTip(QString::fromStdString(tooltip));
  action->setStatusTip(QString::fromStdString(commands::Prompt(id)));
  action->setIcon(ToolbarPicture(id));
  action->setIconVisibleInMenu(false);
  if (row != nullptr && row->accelerator != nullptr) {
    action->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(row->accelerator)));
    addAction(action);  // the accelerator works whether or not a menu lists the command
  }
  QObject::connect(action, &QAction::triggered, this, [this, id] {
    router_.Execute(id);
    OnIdleUpdateCmdUI();
  });
  actions_[id] = action;
  return action;
}

void CMainFrame::SetLayerBarWidth(int width) {
  layerBarWidth_ = width;
  for (int id : kToolbarOrder) OnToolbarReset(id);
}

void CMainFrame::OnToolbarReset(int toolbarId) {
  QToolBar* bar = ToolBar(toolbarId);
  const ToolbarSpec* spec = FindToolbar(toolbarId);
  if (bar == nullptr || spec == nullptr) return;
  if (toolbarId == kEditLayerBar && layerComboAction_ != nullptr) {
    delete layerComboAction_;  // takes the combo box with it
    layerComboAction_ = nullptr;
    layerCombo_ = nullptr;
  }
  bar->clear();
  for (int id : spec->buttons) {
    if (id == 0) {
      bar->addSeparator();
    } else if (toolbarId == kEditLayerBar && id == commands::kEditLayerCombo) {
      layerCombo_ = new QComboBox();
      layerCombo_->setObjectName(QString::number(id));
      // The stored width is used as it stands; only a width the box cannot take is raised.
      layerCombo_->setFixedWidth(std::max(1, layerBarWidth_));
      layerCombo_->setToolTip(QString::fromStdString(commands::Tooltip(id)));
      layerCombo_->setStatusTip(QString::fromStdString(commands::Prompt(id)));
      int itemHeight = std::max(1, layerCombo_->view()->sizeHintForRow(0) > 0
                                       ? layerCombo_->view()->sizeHintForRow(0)
                                       : layerCombo_->fontMetrics().height());
      layerCombo_->setMaxVisibleItems(std::max(1, kLayerComboDropHeight / itemHeight));
      // A choice in the box is command 33025 of the document.
      // A choice made in the box itself is the box's own notification: its entry becomes
      // the edit layer wherever the focus went while its list was open.
      QObject::connect(layerCombo_, &QComboBox::activated, this, [this](int index) {
        if (doc_ != nullptr && router_.Update(commands::kEditLayerCombo).enabled()) {
          doc_->Users().SelectEditLayer(LayerComboItem(index));
        }
      });
      layerComboAction_ = new QWidgetAction(bar);
      layerComboAction_->setDefaultWidget(layerCombo_);
      bar->addAction(layerComboAction_);
    } else {
      bar->addAction(Action(id));
    }
  }
}

void CMainFrame::FocusLayerCombo() {
  if (layerCombo_ != nullptr) layerCombo_->setFocus();
}

void CMainFrame::RefreshLayerCombo(const CKivDoc& doc) {
  if (layerCombo_ == nullptr) return;
  std::vector<LayerComboEntry> entries;
  std::vector<KivData*> layers;
  const LayerList& list = doc.Users().Layers();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (CKivDoc::IsUserGroupKind((*it)->DataKind())) continue;
    entries.push_back({(*it)->DisplayName(), (*it)->EditCount() != 0});
    layers.push_back(it->get());
  }
  const std::vector<std::string> texts = MakeLayerComboTexts(entries);
  const QSignalBlocker blocker(layerCombo_);
  layerCombo_->clear();
  int selected = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    layerCombo_->addItem(QString::fromStdString(texts[i]),
                         QVariant::fromValue(static_cast<void*>(layers[i])));
    if (layers[i] == doc.Users().EditLayer()) selected = static_cast<int>(i);
  }
  if (!texts.empty()) layerCombo_->setCurrentIndex(selected);
  layerCombo_->update();
}

KivData* CMainFrame::LayerComboItem(int index) const {
  if (layerCombo_ == nullptr || index < 0 || index >= layerCombo_->count()) return nullptr;
  return static_cast<KivData*>(layerCombo_->itemData(index).value<void*>());
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& paths) {
  OnDropFiles(paths, QCursor::pos());
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& paths, const QPoint& screenPoint) {
  const DroppedFiles dropped = SortDroppedFiles(paths);
  if (doc_ == nullptr) return;
  if (dropped.action == DroppedFiles::kAddImages) doc_->Edit().AddDroppedImages(dropped.paths, screenPoint);
  if (dropped.action == DroppedFiles::kOpenUserLayers) doc_->Users().OpenUserLayers(dropped.paths);
  // A work file replaces the document.
  if (dropped.action == DroppedFiles::kOpenWorkFile) doc_->OpenWorkFile(dropped.paths.front());
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  event->acceptProposedAction();
  if (!paths.empty()) OnDropFiles(paths, mapToGlobal(event->position().toPoint()));
}

void CMainFrame::SetStatusPaneText(int pane, const std::string& text) {
  if (statusBar_ != nullptr) statusBar_->SetPaneText(pane, QString::fromStdString(text));
}

void CMainFrame::RebuildMenus() {
  if (menuBar_ == nullptr) return;
  menuBar_->clear();
  for (QMenu* menu : menus_) delete menu;
  menus_.clear();
  int position = 0;
  for (const char* title : commands::TopMenus()) {
    auto* menu = new QMenu(QString::fromUtf8(title), menuBar_);
    auto own = menuTitles_.find(position++);
    if (own != menuTitles_.end()) menu->setTitle(QString::fromStdString(own->second));
    menus_.push_back(menu);
    if (BuildMenu(menu, title)) menuBar_->addMenu(menu);
  }
  // Keys that stand on no menu (T of the Edit commands) still need their action.
  for (const CommandRow& row : commands::Table()) {
    if (row.kind == CommandRow::kCommand && row.menu == nullptr && row.accelerator != nullptr &&
        router_.HasHandler(row.id)) {
      Action(row.id);
    }
  }
}

std::string CMainFrame::TopMenuTitle(int position) const {
  if (position < 0 || position >= static_cast<int>(menus_.size())) return {};
  return menus_[static_cast<std::size_t>(position)]->title().toStdString();
}

void CMainFrame::SetTopMenuTitle(int position, const std::string& title) {
  if (position < 0 || position >= static_cast<int>(menus_.size())) return;
  menuTitles_[position] = title;
  menus_[static_cast<std::size_t>(position)]->setTitle(QString::fromStdString(title));
}

bool CMainFrame::BuildMenu(QMenu* menu, const std::string& path) {
  std::vector<const CommandRow*> rows;
  for (const CommandRow& row : commands::Table()) {
    if (row.menu != nullptr && path == row.menu) rows.push_back(&row);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const CommandRow* a, const CommandRow* b) {
    return a->position < b->position;
  });
  // Separators stand only between items that are there.
  bool separatorPending = false;
  bool any = false;
  for (const CommandRow* row : rows) {
    if (row->kind == CommandRow::kSeparator) {
      separatorPending = any;
      continue;
    }
    QAction* item = nullptr;
    if (row->kind == CommandRow::kSubmenu) {
      auto* submenu = new QMenu(QString::fromUtf8(row->text), menu);
      if (!BuildMenu(submenu, path + kMenuPathSeparator + row->text)) {
        delete submenu;
        continue;
      }
      item = submenu->menuAction();
    } else if (router_.HasHandler(row->id)) {
      item = Action(row->id);
    } else {
      continue;
    }
    if (separatorPending) menu->addSeparator();
    separatorPending = false;
    menu->addAction(item);
    any = true;
  }
  if (any) {
    QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
  }
  return any;
}

void CMainFrame::UpdateMenu(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || action->menu() != nullptr) continue;
    bool ok = false;
    int id = action->objectName().toInt(&ok);
    if (ok) ApplyUpdate(action, id);
  }
}

void CMainFrame::ApplyUpdate(QAction* action, int id) {
  CommandUI ui = router_.Update(id);
  action->setEnabled(ui.enabled());
  if (action->isVisible() != ui.visible()) action->setVisible(ui.visible());
  if (ui.checkSet()) {
    action->setCheckable(true);
    action->setChecked(ui.checked());
  }
  if (ui.text().has_value()) {
    const QString text = QString::fromStdString(*ui.text());
    if (action->text() != text) action->setText(text);
  }
}

void CMainFrame::OnIdleUpdateCmdUI() {
  std::optional<UserLayerManager::StateSweep> sweep;
  if (doc_ != nullptr) sweep.emplace(doc_->Users());
  // Every action, not only the buttons: an accelerator works only while its action is enabled.
  for (const auto& [id, action] : actions_) ApplyUpdate(action, id);
  if (layerCombo_ != nullptr) {
    layerCombo_->setEnabled(router_.Update(commands::kEditLayerCombo).enabled());
  }
  if (statusBar_ != nullptr) {
    for (int i = 1; i < CKivStatusBar::kPaneCount; ++i) {
      CommandUI ui = router_.Update(CKivStatusBar::PaneId(i));
      QLabel* pane = statusBar_->Pane(i);
      pane->setEnabled(ui.enabled());
      if (ui.text().has_value()) statusBar_->SetPaneText(i, QString::fromStdString(*ui.text()));
    }
  }
}

bool CMainFrame::IsBarShown(int id) const {
  QToolBar* bar = ToolBar(id);
  return bar != nullptr && bar->isVisibleTo(this);
}

void CMainFrame::ShowBar(int id, bool show) {
  if (QToolBar* bar = ToolBar(id)) bar->setVisible(show);
}

void CMainFrame::OnViewToolbar() {
  // One switch for the standard and the information bars, led by the standard bar.
  bool show = !IsBarShown(kStandardBar);
  ShowBar(kStandardBar, show);
  ShowBar(kInfoBar, show);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (doc_ != nullptr && !doc_->QuerySaveAll()) {
    event->ignore();
    return;
  }
  // The normal rectangle is kept, not the maximised one, nor the layout of the bars: every
  // start shows the bars in their first layout.
  QRect rect = isMaximized() || isMinimized() || isFullScreen() ? normalGeometry()
                                                                : QRect(pos(), size());
  if (rect.isValid()) {
    platform::Settings& settings = platform::Settings::Instance();
    settings.SetInt(kSettingsSection, "left", rect.x());
    settings.SetInt(kSettingsSection, "top", rect.y());
    settings.SetInt(kSettingsSection, "right", rect.x() + rect.width());
    settings.SetInt(kSettingsSection, "bottom", rect.y() + rect.height());
  }
  event->accept();
  // The program ends with its main window: floating windows (legends, graphs, the profile,
  // the panel) are windows of their own and would otherwise keep it running unseen.
  QCoreApplication::exit(0);
}
