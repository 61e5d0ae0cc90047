// The toolkit's gallery: one real frame window with a page of components per
// part of the toolkit, the whole-program check of the toolkit until the
// application's own frame exists. It registers itself as the application
// frame and prints what it receives on standard output:
//   READY                after the first paint
//   HINT <x> <y> <text>  the centre of each hinted component (client pixels)
//   DOWN <user id>       a press that reached the page
//   UP <user id>         a release that reached the page
//   VALUE <user id> <v>  a value changed (scroll bar, scroll button)
//   CHECKED <user id>... the checked buttons after a click on a button
//   WINDOW <user id> <x> <y> <w> <h>  a window's rect after a release on it
//   AT <name> <x> <y>    where the scenario finds a part (client pixels)
//   ITEM <user id> <x> <y>            the centre of a menu entry, its pop-up
//                                     page placed (page "menus")
//   PAGE <user id> <x0> <y0> <x1> <y1> the rect of an entry's pop-up page
//   COMMAND <id>         a WM_COMMAND that reached the frame window
//   SELECTOR <user id> <index>        a selector's new choice (page "lists")
//   LIST <user id> <index>            a list box's click selection
//   SELECTED <user id> <index>...     a list box's selected rows after a press
//   EDITMENU <id> <x> <y>  the centre of each shown edit-menu entry, after
//                        a right-button release (its command id)
//   DIALOG <button> <text>  a form dialog's button and its text (page "form")
//   EDITOR <l0>|<l1>|<l2> the editor's first three lines after a keystroke
//                        (page "editor")
// The page is chosen by the first argument (default "core"). Closing the
// window or Escape ends the program with status 0.
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_State.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_ColorEditor.h"
#include "guc/VTR_GUC_Dialog.h"
#include "guc/VTR_GUC_Editor.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_ListBox.h"
#include "guc/VTR_GUC_Menu.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_ScrollButton.h"
#include "guc/VTR_GUC_Selector.h"
#include "guc/VTR_GUC_Window.h"
#include "platform/user.h"

namespace {

using VTR::Core::Factory;
using VTR::Core::Point2;
using VTR::GUC::Component;
using VTR::GUC::Group;
using VTR::GUC::Label;

constexpr int kClientWidth = 640, kClientHeight = 400;

// UTF-8 on one line: a line break of a text is written as "\\n".
std::string OneLine(const VTR::Core::String& text) {
  std::string out;
  for (char c : VTR::Core::WideToUtf8(text.Data())) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

// The page: a plain container that reports the presses that reach it.
class Page : public VTR::GUC::Container {
 public:
  Page(const std::shared_ptr<Component>& parent, Point2<float> position, Point2<float> size)
      : Container(parent, position, size) {}

  VTR::GUC::EventResult OnMouseDown(const std::shared_ptr<Component>& source, float x, float y, int& button) override {
    Container::OnMouseDown(source, x, y, button);
    std::printf("DOWN %s\n", source ? source->GetUserID().c_str() : "-");
    std::fflush(stdout);
    return 0;
  }

  VTR::GUC::EventResult OnMouseUp(const std::shared_ptr<Component>& source, float x, float y, int& button) override {
    Container::OnMouseUp(source, x, y, button);
    std::printf("UP %s\n", source ? source->GetUserID().c_str() : "-");
    if (auto window = std::dynamic_pointer_cast<VTR::GUC::Window>(source)) {
      const VTR::GUC::RectF r = window->GetRect();
      std::printf("WINDOW %s %d %d %d %d\n", window->GetUserID().c_str(), static_cast<int>(r.x), static_cast<int>(r.y),
                  static_cast<int>(r.Width()), static_cast<int>(r.Height()));
    }
    if (std::dynamic_pointer_cast<VTR::GUC::Button>(source)) {
      std::printf("CHECKED");
      for (auto c = source->GetFirst(); c; c = c->GetNext())
        if (auto b = std::dynamic_pointer_cast<VTR::GUC::Button>(c); b && b->GetState().IsChecked())
          std::printf(" %s", b->GetUserID().c_str());
      std::printf("\n");
    }
    std::fflush(stdout);
    return 0;
  }

  VTR::GUC::EventResult OnMessage(const std::shared_ptr<Component>& source, std::uint32_t message, WPARAM wParam,
                                  LPARAM lParam) override {
    if (message == VTR::GUC::GucMessage::ValueChanged && wParam != 0) {
      std::printf("VALUE %s %g\n", source ? source->GetUserID().c_str() : "-", *reinterpret_cast<double*>(wParam));
      std::fflush(stdout);
    }
    return 0;
  }
};

void PrintHint(const std::shared_ptr<Component>& c) {
  Point2<float> p(c->GetSize().x / 2.0f, c->GetSize().y / 2.0f);
  VTR::GUC::ConvertPoints(c.get(), nullptr, &p, 1);
  std::printf("HINT %d %d %s\n", static_cast<int>(p.x), static_cast<int>(p.y), OneLine(c->GetHintText()).c_str());
}

// Labels, groups and hinted components: the toolkit's core.
void BuildCorePage(const std::shared_ptr<Component>& level) {
  auto page = Factory<Page>::Create(level, Point2<float>(0, 0), Point2<float>(kClientWidth, kClientHeight));
  page->SetUserID("core");

  auto labels = Factory<Group>::Create(page, Point2<float>(10, 10), Point2<float>(300, 170), L"ラベル");
  Factory<Label>::Create(labels, Point2<float>(12, 24), Point2<float>(-1, -1), L"ラベル (文字に合わせた大きさ)", 0,
                         L"");
  Factory<Label>::Create(labels, Point2<float>(12, 50), Point2<float>(-1, -1), L"二行の\nラベル", 0, L"");
  auto framed =
      Factory<Label>::Create(labels, Point2<float>(12, 96), Point2<float>(200, 24), L"枠と背景のあるラベル", 0, L"");
  framed->SetDrawBackground(true);
  framed->SetDrawFrame(true);
  auto disabled =
      Factory<Label>::Create(labels, Point2<float>(12, 130), Point2<float>(200, 24), L"無効なラベル", 0, L"");
  disabled->SetDrawBackground(true);
  disabled->SetDrawFrame(true);
  disabled->SetEnable(false);

  auto hinted = Factory<Group>::Create(page, Point2<float>(330, 10), Point2<float>(300, 170), L"ヒント");
  auto first = Factory<Label>::Create(hinted, Point2<float>(12, 30), Point2<float>(200, 20), L"ここで止まるとヒント", 0,
                                      L"ツールチップの文字");
  first->SetDrawBackground(true);
  first->SetDrawFrame(true);
  first->SetUserID("hint1");
  auto second = Factory<Label>::Create(hinted, Point2<float>(12, 80), Point2<float>(200, 20), L"二つ目のヒント", 0,
                                       L"二行の\nヒント");
  second->SetDrawBackground(true);
  second->SetDrawFrame(true);
  second->SetUserID("hint2");
  PrintHint(first);
  PrintHint(second);

  auto nested = Factory<Group>::Create(page, Point2<float>(10, 200), Point2<float>(620, 180), L"入れ子のグループ");
  auto inner = Factory<Group>::Create(nested, Point2<float>(12, 24), Point2<float>(280, 140), L"内側");
  Factory<Label>::Create(inner, Point2<float>(12, 30), Point2<float>(-1, -1), L"内側のラベル", 0, L"");
  Factory<Group>::Create(nested, Point2<float>(310, 24), Point2<float>(280, 140), L"");
  std::fflush(stdout);
}

void PrintAt(const char* name, const std::shared_ptr<Component>& c, Point2<float> p) {
  VTR::GUC::ConvertPoints(c.get(), nullptr, &p, 1);
  std::printf("AT %s %d %d\n", name, static_cast<int>(p.x), static_cast<int>(p.y));
}

// Buttons, a window with scrolled content, a scroll bar and a scroll button.
void BuildControlsPage(const std::shared_ptr<Component>& level) {
  using namespace VTR::GUC;
  auto page = Factory<Page>::Create(level, Point2<float>(0, 0), Point2<float>(kClientWidth, kClientHeight));
  page->SetUserID("controls");

  auto buttons = Factory<Group>::Create(page, Point2<float>(430, 10), Point2<float>(200, 200), L"ボタン");
  struct Entry {
    const char* id;
    const wchar_t* caption;
    ButtonKind kind;
    float x, y;
  };
  const Entry entries[] = {
      {"push", L"押しボタン", ButtonKind::Push, 12, 26},
      {"check", L"チェック", ButtonKind::Check, 110, 26},
      {"radio", L"ラジオ", ButtonKind::Radio, 110, 56},
      {"auto", L"自動チェック", ButtonKind::AutoCheck, 12, 66},
      {"radio1", L"自動ラジオ一", ButtonKind::AutoRadio, 12, 106},
      {"radio2", L"自動ラジオ二", ButtonKind::AutoRadio, 12, 136},
      {"radio3", L"自動ラジオ三", ButtonKind::AutoRadio, 12, 166},
  };
  for (const Entry& e : entries) {
    auto b = Factory<Button>::Create(buttons, Point2<float>(e.x, e.y), Point2<float>(-1, 24), e.caption, e.kind);
    b->SetUserID(e.id);
    PrintAt(e.id, b, Point2<float>(b->GetSize().x / 2, b->GetSize().y / 2));
  }

  auto bar = Factory<ScrollBar>::Create(page, Point2<float>(430, 230), Point2<float>(200, 18), false);
  bar->SetUserID("bar");
  bar->SetAll(10, 0, 100, 1, 10);
  PrintAt("bar-increment", bar, Point2<float>(200 - 9, 9));

  auto spin = Factory<ScrollButton>::Create(page, Point2<float>(430, 270), -999.999, 999.999, 1.0, 0.01, 0,
                                            Point2<float>(30, 16));
  spin->SetUserID("spin");
  PrintAt("spin-first", spin, Point2<float>(spin->GetSize().x / 2, 8));

  auto window = Factory<Window>::Create(page, Point2<float>(20, 20), Point2<float>(300, 220));
  window->SetUserID("window");
  window->SetTitle(L"ウィンドウ");
  const auto content = window->GetContentTarget();
  for (int i = 0; i < 30; ++i) {
    const std::wstring text = L"項目 " + std::to_wstring(i + 1);
    auto label = Factory<Label>::Create(
        content, Point2<float>(static_cast<float>(8 + (i % 3) * 130), static_cast<float>(8 + (i / 3) * 26)),
        Point2<float>(120, 22), text.c_str(), 0, L"");
    label->SetDrawBackground(true);
    label->SetDrawFrame(true);
  }
  window->SetView(window->GetClientRect(), Point2<float>(400, 270));
  const RectF r = window->GetRect();
  std::printf("WINDOW window %d %d %d %d\n", static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.Width()),
              static_cast<int>(r.Height()));
  std::fflush(stdout);
}

// The frame-space rect of a component.
VTR::GUC::RectF FrameRect(const std::shared_ptr<Component>& c) {
  Point2<float> p[2] = {Point2<float>(0, 0), c->GetSize()};
  VTR::GUC::ConvertPoints(c.get(), nullptr, p, 2);
  return VTR::GUC::RectF(p[0].x, p[0].y, p[1].x, p[1].y);
}

// Puts an entry's hidden page where showing it will (codes 3 and 8; the
// pages here never need fitting), so its entries can be named in advance.
void PrePlace(const std::shared_ptr<VTR::GUC::ActiveMenu>& entry) {
  const auto page = entry->GetPopup();
  if (!page) return;
  const Point2<float> size = entry->GetSize();
  page->SetPosition(page->GetPlacement() == 3 ? Point2<float>(size.x, 0) : Point2<float>(0, size.y));
  const VTR::GUC::RectF r = FrameRect(page);
  std::printf("PAGE %s %d %d %d %d\n", entry->GetUserID().c_str(), static_cast<int>(r.x), static_cast<int>(r.y),
              static_cast<int>(r.z), static_cast<int>(r.w));
}

void PrintItem(const std::shared_ptr<VTR::GUC::ActiveMenu>& entry) {
  const VTR::GUC::RectF r = FrameRect(entry);
  std::printf("ITEM %s %d %d\n", entry->GetUserID().c_str(), static_cast<int>((r.x + r.z) / 2),
              static_cast<int>((r.y + r.w) / 2));
}

// A menu bar with two levels of sub-menus, a separator and a check mark.
void BuildMenusPage(const std::shared_ptr<Component>& level) {
  using VTR::GUC::ActiveMenu;
  // The tree owns the bar.
  auto bar = Factory<ActiveMenu>::Create(level, VTR::GUC::RectF(0, 0, kClientWidth, 24), VTR::Core::String(), 1000,
                                         ActiveMenu::StyleBar | ActiveMenu::StyleHorizontal, 0);
  auto file = bar->AddItem(L"ファイル", 1100, "file");
  file->AddItem(L"新規", 1101, "new", L"新しい棋譜");
  file->AddItem(L"開く", 1102, "open");
  file->AddItem(L"_", 0);
  auto recent = file->AddItem(L"最近使った棋譜", 1110, "recent");
  recent->AddItem(L"記録一", 1111, "rec1");
  recent->AddItem(L"記録二", 1112, "rec2");
  auto view = bar->AddItem(L"表示", 1200, "view");
  view->AddItem(L"盤面", 1201, "board");
  auto zoom = view->AddItem(L"拡大", 1210, "zoom");
  zoom->AddItem(L"100%", 1211, "z100");
  zoom->AddItem(L"200%", 1212, "z200");
  bar->CheckItem(1201, true);
  bar->Layout();
  for (const auto& entry : {file, recent, view, zoom}) PrePlace(entry);
  for (const char* id : {"file", "new", "open", "recent", "rec1", "rec2", "view", "board", "zoom", "z100", "z200"})
    PrintItem(bar->FindByUserID(id));
  std::fflush(stdout);
}

// The lists page: reports choices and, after every press, the list's
// selected rows.
class ListsPage : public Page {
 public:
  using Page::Page;

  VTR::GUC::EventResult OnMouseDown(const std::shared_ptr<Component>& source, float x, float y, int& button) override {
    Page::OnMouseDown(source, x, y, button);
    if (list) {
      std::printf("SELECTED %s", list->GetUserID().c_str());
      for (std::size_t i = 0; i < list->GetCount(); ++i)
        if (list->IsSelectedAt(i)) std::printf(" %zu", i);
      std::printf("\n");
      std::fflush(stdout);
    }
    return 0;
  }

  VTR::GUC::EventResult OnMessage(const std::shared_ptr<Component>& source, std::uint32_t message, WPARAM wParam,
                                  LPARAM lParam) override {
    const char* id = source ? source->GetUserID().c_str() : "-";
    if (message == VTR::GUC::GucMessage::SelectorChanged) {
      std::printf("SELECTOR %s %d\n", id, static_cast<int>(wParam));
    } else if (message == VTR::GUC::GucMessage::ListSelectionChanged) {
      std::printf("LIST %s %d\n", id, static_cast<int>(wParam));
    }
    std::fflush(stdout);
    return Page::OnMessage(source, message, wParam, lParam);
  }

  std::shared_ptr<VTR::GUC::ListBox> list;
};

// A list box of thirty rows, a drop-down selector and a captioned one.
void BuildListsPage(const std::shared_ptr<Component>& level) {
  using namespace VTR::GUC;
  auto page = Factory<ListsPage>::Create(level, Point2<float>(0, 0), Point2<float>(kClientWidth, kClientHeight));
  page->SetUserID("lists");

  auto rows = Factory<Group>::Create(page, Point2<float>(10, 10), Point2<float>(300, 240), L"リスト");
  auto list = Factory<ListBox>::Create(rows, Point2<float>(12, 26), Point2<float>(276, 200));
  list->SetUserID("list");
  list->GetVerticalScrollBar()->SetUserID("list-bar");
  for (int i = 0; i < 30; ++i) list->Add((L"項目 " + std::to_wstring(i + 1)).c_str(), ListBox::npos, false);
  list->Layout();
  page->list = list;
  for (int i : {1, 3}) {
    const auto row = list->GetItem(static_cast<std::size_t>(i));
    const std::string name = "list-row" + std::to_string(i);
    PrintAt(name.c_str(), row, Point2<float>(row->GetSize().x / 2, row->GetSize().y / 2));
    PrintAt((name + "-edge").c_str(), row, Point2<float>(1, row->GetSize().y / 2));
  }
  PrintAt("list-centre", list, Point2<float>(list->GetSize().x / 2, list->GetSize().y / 2));

  auto choices = Factory<Group>::Create(page, Point2<float>(330, 10), Point2<float>(300, 150), L"選択");
  auto side = Factory<CaptionSelector>::Create(choices, Point2<float>(12, 30), L"手番", 60.0f, 180.0f, L"");
  side->SetUserID("side");
  side->GetSelector()->SetUserID("side-selector");
  for (const wchar_t* t : {L"先手", L"後手", L"振り駒"}) side->AddItem(t);
  auto selector = Factory<ActiveSelector>::Create(choices, Point2<float>(12, 80), 180.0f);
  selector->SetUserID("sel");
  for (int i = 0; i < 6; ++i) selector->AddItem((L"選択肢 " + std::to_wstring(i + 1)).c_str());
  // The list opens with the current row (0) over the selector: row k lies
  // 20 k below.
  const Point2<float> centre(selector->GetSize().x / 2, selector->GetSize().y / 2);
  PrintAt("sel", selector, centre);
  PrintAt("sel-row2", selector, Point2<float>(centre.x, centre.y + 40));
  PrintAt("sel-below", selector, Point2<float>(centre.x + 60, centre.y + 60));
  std::fflush(stdout);
}

// The form page's owner: reports its dialog's buttons with the typed text.
class FormPage : public Page {
 public:
  using Page::Page;

  VTR::GUC::EventResult OnMouseUp(const std::shared_ptr<Component>& source, float x, float y, int& button) override {
    if (dialog && source && (source == dialog->GetOkButton() || source == dialog->GetCancelButton())) {
      const bool ok = source == dialog->GetOkButton();
      std::printf("DIALOG %s %s\n", ok ? "OK" : "CANCEL", OneLine(dialog->GetText()).c_str());
      std::fflush(stdout);
      dialog->SetVisible(false);
      return 0;
    }
    if (dialog && source && source == opener) dialog->SetVisible(true);
    return Page::OnMouseUp(source, x, y, button);
  }

  std::shared_ptr<VTR::GUC::MessageDialog> dialog;
  std::shared_ptr<Component> opener;
};

// Captioned text and number boxes, a framed message, a message dialog with
// text input, and the colour editors.
void BuildFormPage(const std::shared_ptr<Component>& level) {
  using namespace VTR::GUC;
  auto page = Factory<FormPage>::Create(level, Point2<float>(0, 0), Point2<float>(kClientWidth, kClientHeight));
  page->SetUserID("form");

  auto name = Factory<CaptionTextBox>::Create(page, Point2<float>(20, 20), L"名前", L"", 80.0f, 200.0f);
  name->SetUserID("name");
  PrintAt("name", name->GetTextBox(), Point2<float>(100, 10));
  auto moves = Factory<CaptionNumBox>::Create(page, Point2<float>(20, 50), L"手数", 80.0f, 80.0f, 0.0, 999.0, 0.0, 2);
  moves->SetUserID("moves");
  PrintAt("moves", moves->GetNumBox(), Point2<float>(40, 10));
  auto seconds = Factory<CaptionNumBox>::Create(page, Point2<float>(20, 80), L"秒", 80.0f, 80.0f, 0.0, 1000.0, 0.0, 1);
  seconds->SetUserID("seconds");
  seconds->GetNumBox()->SetDigits(2);
  seconds->SetValue(0, false);
  PrintAt("seconds", seconds->GetNumBox(), Point2<float>(40, 10));
  Factory<CaptionMessage>::Create(page, Point2<float>(20, 110), L"状態", L"入力待ち", 80.0f, 0.0f);

  auto colour =
      Factory<ColorSetupBox>::Create(page, L"色", Point2<float>(340, 20), std::array<float, 4>{0.2f, 0.4f, 0.8f, 1.0f});
  colour->SetUserID("colour");
  const auto red = colour->GetBox(ColorSetupBox::Red)->GetSlider();
  red->SetUserID("red");
  PrintAt("red-thumb", red->GetThumb(), Point2<float>(red->GetThumb()->GetSize().x / 2, 9));
  PrintAt("red-swatch", colour, Point2<float>(20 - 16 + 7, 20 + 7));

  auto dialog = Factory<MessageDialog>::Create(page, L"棋譜の名前", L"名前を入力してください", L"",
                                               kDialogOk | kDialogCancel | kDialogJapanese);
  dialog->Attach(page, kRelationOwner);
  dialog->SetPosition(Point2<float>(60, 200));
  dialog->SetVisible(false);
  page->dialog = dialog;
  // The dialog's backdrop would cover the form: it opens on demand.
  auto opener = Factory<Button>::Create(page, Point2<float>(20, 150), Point2<float>(120, 24), L"名前を付ける");
  opener->SetUserID("open-dialog");
  page->opener = opener;
  PrintAt("open-dialog", opener, Point2<float>(60, 12));
  PrintAt("dialog-text", dialog->GetCaptionTextBox()->GetTextBox(), Point2<float>(50, 10));
  PrintAt("dialog-ok", dialog->GetOkButton(), Point2<float>(40, 10));
  std::fflush(stdout);
}

// The editor reports its first lines after every keystroke.
class GalleryEditor : public VTR::GUC::Editor {
 public:
  using Editor::Editor;
  VTR::GUC::EventResult OnChar(const std::shared_ptr<Component>& source, std::uint16_t character,
                               LPARAM lParam) override {
    const VTR::GUC::EventResult r = Editor::OnChar(source, character, lParam);
    std::wstring head;
    for (int i = 0; i < 3 && i < GetLineCount(); ++i) (head += i != 0 ? L"|" : L"") += GetLine(i);
    std::printf("EDITOR %s\n", OneLine(VTR::Core::String(std::wstring_view(head))).c_str());
    std::fflush(stdout);
    return r;
  }
};

// A multi-line editor holding 24 lines in runs of four: squares, then empty
// lines, so a scroll by four lines turns a dark row light.
void BuildEditorPage(const std::shared_ptr<Component>& level) {
  auto page = Factory<Page>::Create(level, Point2<float>(0, 0), Point2<float>(kClientWidth, kClientHeight));
  page->SetUserID("editor-page");
  auto editor = Factory<GalleryEditor>::Create(page, Point2<float>(20, 20), Point2<float>(400, 124));
  editor->SetUserID("editor");
  editor->GetVerticalScrollBar()->SetUserID("editor-v");
  std::wstring text;
  for (int i = 0; i < 24; ++i) text += (i / 4) % 2 == 0 ? L"■■■■■■■■\n" : L"\n";
  editor->InsertString(std::wstring_view(text), VTR::GUC::Editor::Position{0, 0});
  editor->SetCaret({0, 0}, {0, 0});
  editor->ScrollToCaret();
  const auto box = editor->GetContentContainer();
  const float lh = static_cast<float>(editor->GetLineHeight());
  const float inset = VTR::GUC::Editor::kTextInset;
  PrintAt("editor-start", box, Point2<float>(inset + 1, inset + lh / 2));
  // The middle of the first square of view row 3.
  PrintAt("editor-row3", box, Point2<float>(inset + 6, inset + 3 * lh + lh / 2));
  std::fflush(stdout);
}

struct PageEntry {
  const char* name;
  std::function<void(const std::shared_ptr<Component>&)> build;
};

const std::vector<PageEntry>& Pages() {
  static const std::vector<PageEntry> pages = {{"core", BuildCorePage},     {"controls", BuildControlsPage},
                                               {"menus", BuildMenusPage},   {"form", BuildFormPage},
                                               {"editor", BuildEditorPage}, {"lists", BuildListsPage}};
  return pages;
}

// The shown entries of an edit menu (commands 36876-36879) under c.
void PrintEditMenu(const std::shared_ptr<Component>& c) {
  if (!c || !c->IsVisible()) return;
  if (auto entry = std::dynamic_pointer_cast<VTR::GUC::ActiveMenu>(c)) {
    const int id = entry->GetMenuId();
    if (id >= static_cast<int>(VTR::GUC::GucMessage::EditCut) &&
        id <= static_cast<int>(VTR::GUC::GucMessage::EditDelete)) {
      const VTR::GUC::RectF r = FrameRect(entry);
      std::printf("EDITMENU %d %d %d\n", id, static_cast<int>((r.x + r.z) / 2), static_cast<int>((r.y + r.w) / 2));
      std::fflush(stdout);
    }
  }
  for (auto child = c->GetFirstChild(); child; child = child->GetNext()) PrintEditMenu(child);
}

class GalleryFrame : public VTR::GUC::FrameEvent {
 public:
  GalleryFrame(std::shared_ptr<VTR::DX::Graphics> graphics, std::string page)
      : FrameEvent(graphics, nullptr), graphics_(std::move(graphics)), page_(std::move(page)) {}

  bool OnInitialize() override {
    const PageEntry* entry = nullptr;
    for (const PageEntry& p : Pages())
      if (page_ == p.name) entry = &p;
    if (entry == nullptr) {
      SetStartFailure("toolkit_gallery: no page \"" + page_ + "\"");
      return false;
    }
    if (!Create(nullptr, {40, 30}, {kClientWidth, kClientHeight}, true,
                VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0))) {
      SetStartFailure("toolkit_gallery: no Direct3D window");
      return false;
    }
    font_ = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ ゴシック", 12);
    if (!InitializeLayers(graphics_, font_, 2)) {
      SetStartFailure("toolkit_gallery: the layers could not be set up");
      return false;
    }
    SetColorBG(RGB(96, 96, 104), false);
    SetTextW(L"toolkit_gallery");
    entry->build(GetLayer(0));
    ShowWindow(GetHwnd(), SW_SHOW);
    InvalidateRect(GetHwnd(), nullptr, FALSE);
    return true;
  }

  std::int64_t OnPaint() override {
    const std::int64_t r = FrameEvent::OnPaint();
    if (!ready_) {
      ready_ = true;
      std::printf("READY\n");
      std::fflush(stdout);
    }
    return r;
  }

  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      std::printf("COMMAND %u\n", static_cast<unsigned>(wParam));
      std::fflush(stdout);
      return 0;
    }
    return FrameEvent::WndProc(message, wParam, lParam);
  }

  std::int64_t OnMouseUp(int& button) override {
    const bool right = button == 2;
    const std::int64_t r = FrameEvent::OnMouseUp(button);
    if (right) PrintEditMenu(GetRoot());
    return r;
  }

  std::int64_t OnKeyDown(std::uint32_t key) override {
    if (key == VK_ESCAPE) {
      Destroy();
      return 0;
    }
    return FrameEvent::OnKeyDown(key);
  }

 private:
  std::shared_ptr<VTR::DX::Graphics> graphics_;
  std::shared_ptr<VTR::DX::FontDrawManager> font_;
  std::string page_;
  bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  auto graphics = std::make_shared<VTR::DX::Graphics>();
  VTR::DX::GraphicsDesc desc;
  desc.target = graphics.get();
  if (!graphics->Create(desc)) {
    std::fprintf(stderr, "toolkit_gallery: no Direct3D device\n");
    return 1;
  }
  auto frame = std::make_shared<GalleryFrame>(graphics, argc > 1 ? argv[1] : "core");
  VTR::GUC::SetApplicationFrame(frame);
  return frame->Run();
}
