/*
 * Builds the shared part of the attribute forms and carries their values between widgets and
 * record. The constructor lays out the controls and leaves styleGrid_ empty for the subclass,
 * which fills it and then calls LoadTexts. On OK, accept checks the id and the texts, lets the
 * subclass read its styles through ReadStyles, and keeps the outcome in id_, texts_ and modified_.
 * The attribute record stays as it was until ApplyTexts copies the texts over. Controls carry
 * their number as object name, which is how buttons are found and the Enter key is judged.
 */
#include "attributes/ui/AttrFormParts.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "attributes/AttrFormRules.h"
#include "common/DateTime.h"
#include "common/PathUtil.h"
#include "common/SystemTime.h"
#include "draw/controls/ui/CCalendar.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/Gen.h"
#include "layers/ObjectForms.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kEmptyUserId = "User ID を入力して下さい。";
// Ours: a character that the layer files (CP932) cannot hold would come back as "?".
constexpr const char* kNotStorable = "「%s」に保存できない文字があります。\n"
                                      "シフトJISで表せる文字に直して下さい。";

constexpr const char* kImageTitle = "画像ファイルの選択";
constexpr const char* kImageFilter =
    "画像ファイル(*.bmp, *.jpg, *.png, *.tif)|*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff||";
constexpr const char* kLinkTitle = "リンクファイルの選択";
constexpr const char* kLinkFilter = "すべてのﾌｧｲﾙ (*.*)|*.*||";

// The labels of the nine fields, in field order.
constexpr std::array<const char*, kAttrFieldCount> kFieldLabels = {
    "タイトル", "登録日", "登録者", "キーワード", "内容", "画像ファイル", "リンクファイル", "備考", "更新日"};

}  // namespace

// The text is both input and result; it is assigned only after the calendar was accepted.
bool PickDateWithCalendar(QWidget* dialog, std::string& dateText) {
  SystemTime start;
  if (dateText.empty()) {
    const std::string today = FormatDateYmd(Forms().Now());
    const FormDate d = ReadFormDate(today);
    start.year = static_cast<std::uint16_t>(d.year);
    start.month = static_cast<std::uint16_t>(d.month);
    start.day = static_cast<std::uint16_t>(d.day);
  } else {
    const FormDate d = ReadFormDate(dateText);
    // Parts beyond the calendar's range leave it on its own day, as an invalid date does.
    const auto part = [](int v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 65535)); };
    // A bare cast would wrap: month 65537 would turn into 1 and look valid, while the clamp makes
    // it 65535.
    start.year = part(d.year);
    start.month = part(d.month);
    start.day = part(d.day);
  }
  CCalendar calendar(start, dialog);
  if (calendar.exec() != QDialog::Accepted) return false;
  const SystemTime& chosen = calendar.GetDate();
  dateText = FormatFormDate(chosen.year, chosen.month, chosen.day);
  return true;
}

bool ChooseFormFile(std::string& fieldText, bool image) {
  platform::OpenFileRequest request;
  request.title = image ? kImageTitle : kLinkTitle;
  request.filter = image ? kImageFilter : kLinkFilter;
  // The old text is used before it is replaced: its folder part decides where the dialog opens.
  request.folder = GetFolderPart(fieldText);
  request.multiSelect = false;
  const std::vector<std::string> chosen = platform::Ui().ChooseFilesToOpen(request);
  if (chosen.empty()) return false;
  fieldText = chosen.front();
  return true;
}

bool SwallowFormKey(const QKeyEvent* event, const QWidget* focus, std::initializer_list<int> enterIds) {
  if (event->key() == Qt::Key_Escape) return true;
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  // Without a focused widget there is no control to act on, so Enter is swallowed.
  if (focus == nullptr) return true;
  // An object name that is not a number gives 0, which is in no list used here, so Enter is
  // swallowed there too.
  const int id = focus->objectName().toInt();
  return std::find(enterIds.begin(), enterIds.end(), id) == enterIds.end();
}

bool CheckStorableText(const std::string& text, const char* label) {
  if (FitsCp932(text)) return true;
  std::string message = kNotStorable;
  // Filled in by replacement, not by a printf call; the message has to keep its %s, since find
  // would otherwise give npos and replace would throw.
  message.replace(message.find("%s"), 2, label);
  platform::Ui().Warning(message, false);
  return false;
}

QString FormCaption(const char* caption, const Gen& layer) {
  return QString::fromUtf8(caption) + QStringLiteral("  ") + FromUtf8(layer.DisplayName());
}

// Layer and attributes are kept as references and must outlive the form. The id is kept in
// recordId_ as well as shown, so that accept can tell whether the user changed it.
CAttrFormBase::CAttrFormBase(int templateId, const Gen& layer, GENATR& attributes, std::int32_t id,
                             QWidget* parent)
    : QDialog(parent), layer_(layer), attributes_(attributes), recordId_(id) {
  setObjectName(Number(templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  auto* grid = new QGridLayout;
  int row = 0;
  const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
  // Adds one row and moves row on, so the order of the calls is the order on screen. Button 0
  // means none, and the edit then spans the button's column as well; a note becomes a second label
  // under the first.
  const auto addLine = [&](int field, int button, const char* buttonText, const char* note) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Number(kFirstField + field));
    lines_[static_cast<std::size_t>(field)] = edit;
    if (note != nullptr) {
      auto* labels = new QVBoxLayout;
      labels->addWidget(label(kFieldLabels[static_cast<std::size_t>(field)]));
      labels->addWidget(label(note));
      grid->addLayout(labels, row, 0);
    } else {
      grid->addWidget(label(kFieldLabels[static_cast<std::size_t>(field)]), row, 0);
    }
    if (button != 0) {
      grid->addWidget(edit, row, 1);
      grid->addWidget(NumberedButton(QString::fromUtf8(buttonText), button, this), row, 2);
    } else {
      grid->addWidget(edit, row, 1, 1, 2);
    }
    ++row;
  };
  addLine(kAttrTitle, 0, nullptr, nullptr);
  addLine(kAttrRegistrationDate, kRegistrationCalendar, "ｶﾚﾝﾀﾞｰ", nullptr);
  addLine(kAttrRegistrant, 0, nullptr, nullptr);
  addLine(kAttrKeyword, 0, nullptr, nullptr);
  userId_ = new QLineEdit(QString::number(id), this);
  userId_->setObjectName(Number(kUserId));
  grid->addWidget(label("UserID"), row, 0);
  grid->addWidget(userId_, row++, 1, 1, 2);
  // The empty grid takes its row now, so controls added later by the subclass appear between the
  // user id and the content without renumbering the rows below.
  styleGrid_ = new QGridLayout;
  grid->addLayout(styleGrid_, row++, 0, 1, 3);
  content_ = new QPlainTextEdit(this);
  content_->setObjectName(Number(kFirstField + kAttrContent));
  content_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next control instead of typing a tab character into the text.
  content_->setTabChangesFocus(true);
  grid->addWidget(label(kFieldLabels[kAttrContent]), row, 0, Qt::AlignTop);
  grid->addWidget(content_, row++, 1, 1, 2);
  addLine(kAttrImageFile, kImageBrowse, "参照", "(BMP,JPG,PNG,TIF)");
  addLine(kAttrLinkFile, kLinkBrowse, "参照", "(URL, ﾌｧｲﾙ, ﾌｫﾙﾀﾞ)");
  addLine(kAttrRemarks, 0, nullptr, nullptr);
  addLine(kAttrUpdateDate, kUpdateCalendar, "ｶﾚﾝﾀﾞｰ", nullptr);

  ok_ = NumberedButton(QStringLiteral("OK"), 1, this);
  ok_->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  connect(ok_, &QPushButton::clicked, this, &CAttrFormBase::accept);
  connect(cancel, &QPushButton::clicked, this, &CAttrFormBase::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // The buttons were created inside addLine without a pointer being kept, so they are looked up by
  // number. This has to come after the rows are built.
  const auto button = [this](int id) { return findChild<QPushButton*>(Number(id)); };
  connect(button(kRegistrationCalendar), &QPushButton::clicked, this,
          [this] { OnCalendar(kAttrRegistrationDate); });
  connect(button(kUpdateCalendar), &QPushButton::clicked, this, [this] { OnCalendar(kAttrUpdateDate); });
  connect(button(kImageBrowse), &QPushButton::clicked, this, [this] { OnBrowse(kAttrImageFile, true); });
  connect(button(kLinkBrowse), &QPushButton::clicked, this, [this] { OnBrowse(kAttrLinkFile, false); });
}

void CAttrFormBase::LoadTexts() {
  for (int i = 0; i < kAttrFieldCount; ++i) SetFieldText(i, attributes_.fields[static_cast<std::size_t>(i)]);
  // A read-only layer's form only shows the data.
  ok_->setEnabled(!layer_.IsReadOnly());
}

// The content has its own branch because its entry in lines_ is null. Its line breaks are turned
// into the record's form here and back into the edit's form in SetFieldText; keep the two in step.
std::string CAttrFormBase::FieldText(int field) const {
  if (field == kAttrContent) return LineBreaksForRecord(content_->toPlainText().toStdString());
  return lines_[static_cast<std::size_t>(field)]->text().toStdString();
}

void CAttrFormBase::SetFieldText(int field, const std::string& text) {
  if (field == kAttrContent) {
    content_->setPlainText(FromUtf8(LineBreaksForEdit(text)));
  } else {
    lines_[static_cast<std::size_t>(field)]->setText(FromUtf8(text));
  }
}

// Works on a copy of the text, so a cancelled calendar leaves the field as typed.
void CAttrFormBase::OnCalendar(int field) {
  std::string text = FieldText(field);
  if (PickDateWithCalendar(this, text)) SetFieldText(field, text);
}

void CAttrFormBase::OnBrowse(int field, bool image) {
  std::string text = FieldText(field);
  if (ChooseFormFile(text, image)) SetFieldText(field, text);
}

void CAttrFormBase::accept() {
  // Backs up the disabled OK button, as accept is a public slot and can be reached without it. The
  // form stays open.
  if (layer_.IsReadOnly()) return;
  const std::string idText = userId_->text().toStdString();
  if (idText.empty()) {
    platform::Ui().Warning(kEmptyUserId, false);
    userId_->setFocus();
    return;
  }
  std::array<std::string, kAttrFieldCount> texts;
  // Stops at the first text that cannot be stored and puts the focus there. Nothing is kept in
  // id_, texts_ or modified_ until all nine have passed.
  for (int i = 0; i < kAttrFieldCount; ++i) {
    texts[static_cast<std::size_t>(i)] = FieldText(i);
    if (!CheckStorableText(texts[static_cast<std::size_t>(i)], kFieldLabels[static_cast<std::size_t>(i)])) {
      if (i == kAttrContent) {
        content_->setFocus();
      } else {
        lines_[static_cast<std::size_t>(i)]->setFocus();
      }
      return;
    }
  }
  id_ = UserIdFromText(idText);
  // Called unconditionally because it reads the styles besides comparing them; moved behind an ||
  // it could be skipped when the id or a text differs.
  const bool stylesDiffer = ReadStyles();
  texts_ = texts;
  bool textsDiffer = false;
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    textsDiffer = textsDiffer || std::string_view(texts_[i]) != attributes_.fields[i];
  }
  // Compared with the values the form was opened on, so typing a change and undoing it by hand
  // does not count as modified.
  modified_ = stylesDiffer || id_ != recordId_ || textsDiffer;
  QDialog::accept();
}

// Clears the flag so that a cancelled form never reports changes.
void CAttrFormBase::reject() {
  modified_ = false;
  QDialog::reject();
}

// Meant for after a successful accept: before that texts_ holds empty strings, and copying them
// would blank all the fields.
void CAttrFormBase::ApplyTexts() {
  for (std::size_t i = 0; i < texts_.size(); ++i) attributes_.fields[i] = texts_[i];
}

void CAttrFormBase::keyPressEvent(QKeyEvent* event) {
  // QDialog would close on Esc and press the default button on Enter, so an Enter in a one-line
  // edit would act as OK. The list lets Enter through for the four calendar and file buttons, OK
  // (1), Cancel (2) and the content, where it starts a new line.
  if (SwallowFormKey(event, focusWidget(),
                     {kRegistrationCalendar, kUpdateCalendar, kImageBrowse, kLinkBrowse, 1, 2,
                      kFirstField + kAttrContent})) {
    // Marks the swallowed key as handled, so Qt does not pass it on to the parent widget.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
