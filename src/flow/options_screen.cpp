/*
 * Builds the settings card in code on the first Open, then keeps a working copy of the options,
 * options_, between the widgets and the store. A button press goes through Choose and a slider
 * drag through SetSensitivity; both edit options_ and end in Changed, which redraws the widgets,
 * applies the options to the scene and either saves them or marks them unsaved. Only slider
 * changes wait to be saved, until Close, a pause of the application or the next button choice.
 * Open reloads options_, so an edit has to reach the store before the screen closes.
 */
#include "flow/options_screen.h"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <tuple>

#include "audio/sound_manager.h"
#include "flow/options_applier.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/ui/rect_transform.h"

namespace freeride {

namespace {

// Canvas units, as the rest of the game's screens: a card with the settings on the left and the
// controls on the right, clear of the rectangle ad the pause panel shows bottom left.
constexpr Rect kCard{330, 70, 1260, 940};
constexpr float kLeftX = 380, kLeftW = 580, kChoiceGap = 20, kChoiceH = 76;
constexpr float kTableX = 1020;
constexpr float kSensitivityStep = 0.05f;

const Color kCardColor{0.13f, 0.16f, 0.25f, 1};
const Color kLabelColor{0.72f, 0.78f, 0.9f, 1};
const Color kChosen{0.2f, 0.5f, 0.92f, 1};
const Color kUnchosen{0.25f, 0.29f, 0.4f, 1};
const Color kDone{0.18f, 0.72f, 0.36f, 1};

struct ControlLine {
  const char* action;
  const char* keys;
  const char* touch;
};
// Text to read only: no key is bound from this table, so a key changed elsewhere has to be changed
// here too. Build makes one row of labels for each entry.
constexpr std::array kControls{
    ControlLine{"Gas / brake", "W / S", "Gas, Brake"},
    ControlLine{"Steer", "A / D", "Arrows, wheel, tilt"},
    ControlLine{"Handbrake / jump", "Space", "Handbrake, Jump"},
    ControlLine{"Run", "Shift", "Run"},
    ControlLine{"Get in / out", "E", "Drive, Get out"},
    ControlLine{"Reset car", "R", "Reset car"},
    ControlLine{"Camera view", "C", "View"},
    ControlLine{"Horn / lights", "H / L", "Horn"},
    ControlLine{"Look around", "Mouse", "Drag the view"},
    ControlLine{"Pause / back", "Esc", "Pause"},
};

GameObject* Element(Transform* parent, std::string name, Rect rect) {
  GameObject* g = World::Get().CreateObject(std::move(name), parent);
  g->AddComponent<RectTransform>()->SetRect(rect);
  return g;
}

Text* Label(Transform* parent, std::string name, Rect rect, std::string words, float size, Color color,
            TextAnchor alignment = TextAnchor::MiddleLeft, bool bold = false) {
  auto* text = Element(parent, std::move(name), rect)->AddComponent<Text>();
  text->text = std::move(words);
  text->fontSize = size;
  text->color = color;
  text->alignment = alignment;
  text->bold = bold;
  return text;
}

Image* Panel(GameObject* g, Color color, bool takesPointer) {
  auto* image = g->AddComponent<Image>();
  image->color = color;
  image->shape = ImageShape::RoundedRect;
  image->cornerRadius = 20;
  image->raycastTarget = takesPointer;
  return image;
}

// A rounded button with a centred label, tinted as the menu's are.
Button* MakeButton(Transform* parent, const std::string& name, Rect rect, const std::string& words,
                   Color color, Image** image) {
  GameObject* g = Element(parent, name, rect);
  *image = Panel(g, color, true);
  auto* button = g->AddComponent<Button>();
  ColorBlock tints;
  tints.highlightedColor = {0.84f, 0.84f, 0.84f, 1};
  tints.pressedColor = {0.64f, 0.64f, 0.64f, 1};
  tints.disabledColor = {0.55f, 0.55f, 0.55f, 1};
  button->SetColors(tints);
  // The label is a child of the button yet gets the button's own rect unshifted: rects are passed
  // in canvas units at each depth, not as offsets from the parent.
  Label(g->transform(), name + "Label", rect, words, 38, Color::white(), TextAnchor::MiddleCenter, true);
  return button;
}

std::string Times(float v) {
  return fmt::format("{:.2f}x", v);
}

void ClickSound() {
  if (auto* sound = SoundManager::Instance()) sound->PlayButtonClick();
}

}  // namespace

void OptionsScreen::Describe(TypeTable<OptionsScreen>& t) {
  t.Field("returnTo", &OptionsScreen::returnTo)
      .Field("backKey", &OptionsScreen::backKey)
      .Op("Open", &OptionsScreen::Open)
      .Op("Close", &OptionsScreen::Close);
}

// Loads, builds and refreshes before the panels are swapped, so the card is up to date when it
// appears. Build has to come before Refresh, which paints through the references Build stores.
void OptionsScreen::Open() {
  ClickSound();
  // Read afresh: the dashboard's own tap may have switched the unit since the last visit.
  options_ = GameOptions::Load();
  if (!built_) Build();
  Refresh();
  if (auto* from = returnTo.get()) from->SetActive(false);
  gameObject()->SetActive(true);
}

void OptionsScreen::Close() {
  ClickSound();
  // Button choices were stored when they were made, so there is something to save here only if a
  // slider moved since.
  if (unsaved_) Changed(true);
  gameObject()->SetActive(false);
  if (auto* from = returnTo.get()) from->SetActive(true);
}

void OptionsScreen::OnApplicationPause(bool paused) {
  // The phone may end a backgrounded game unasked: keep a slider's new place.
  if (paused && unsaved_) Changed(true);
}

void OptionsScreen::Build() {
  // Makes later visits reuse the widgets. A second Build would double the elements, append to
  // choices_ again and put another Done on the back key's list.
  built_ = true;
  Transform* root = transform();
  Ref<OptionsScreen> self(this);
  // MakeButton writes through its image pointer without testing it, so Done, which is not
  // recoloured later, still needs somewhere to put its image.
  Image* unused = nullptr;

  Panel(Element(root, "OptionsCard", kCard), kCardColor, true)->cornerRadius = 32;
  Label(root, "OptionsTitle", {kCard.x, 920, kCard.width, 80}, "Options", 60, Color::white(),
        TextAnchor::MiddleCenter, true);

  // The rows of choices, each a label over its buttons; a button shows its value chosen or not.
  struct RowLayout {
    Row row;
    const char* name;
    const char* label;
    std::vector<std::pair<const char*, const char*>> choices;  // object name part, words
    float y;                                                   // the label's bottom
  };
  const RowLayout rows[] = {
      {Row::Quality, "Quality", "Graphics", {{"Low", "Low"}, {"Medium", "Medium"}, {"High", "High"}}, 860},
      {Row::Unit, "Unit", "Speed unit", {{"Kmh", "km/h"}, {"Mph", "mph"}}, 720},
      {Row::Steering,
       "Steering",
       "Touch steering",
       {{"Arrows", "Arrows"}, {"Wheel", "Wheel"}, {"Tilt", "Tilt"}},
       580},
  };
  for (const RowLayout& layout : rows) {
    Label(root, fmt::format("Options{}Label", layout.name), {kLeftX, layout.y, kLeftW, 44}, layout.label, 34,
          kLabelColor);
    const float n = static_cast<float>(layout.choices.size());
    // The column's width less the gaps, shared out: three choices get (580 - 2 * 20) / 3 = 180
    // each, at x 380, 580 and 780; two get (580 - 20) / 2 = 280, at 380 and 680.
    const float w = (kLeftW - kChoiceGap * (n - 1)) / n;
    for (size_t i = 0; i < layout.choices.size(); ++i) {
      Image* image = nullptr;
      const Rect r{kLeftX + static_cast<float>(i) * (w + kChoiceGap), layout.y - kChoiceH - 4, w, kChoiceH};
      Button* b = MakeButton(root, fmt::format("Options{}{}", layout.name, layout.choices[i].first), r,
                             layout.choices[i].second, kUnchosen, &image);
      // Copied because the listener outlives rows, which is local to Build. The value is the
      // button's place in its row, so reordering the choices changes what each button stores.
      const Row row = layout.row;
      const int value = static_cast<int>(i);
      b->onClick.AddListener([self, row, value] {
        if (auto* s = self.get()) s->Choose(row, value);
      });
      choices_.push_back({row, value, image});
    }
  }
  // Until the player picks one, the quality is the game's own choice.
  qualityValue_ = Label(root, "OptionsQualityValue", {kLeftX, 860, kLeftW, 44}, "", 30, Color::white(),
                        TextAnchor::MiddleRight);

  // The two sensitivities: a label over a slider and its value.
  const auto slider = [&](bool camera, const char* name, const char* label, float y) {
    Label(root, fmt::format("Options{}Label", name), {kLeftX, y, kLeftW, 44}, label, 34, kLabelColor);
    auto* s = Element(root, fmt::format("Options{}Slider", name), {kLeftX, y - 60, 450, 56})
                  ->AddComponent<Slider>();
    s->SetMinValue(GameOptions::kMinSensitivity);
    s->SetMaxValue(GameOptions::kMaxSensitivity);
    // Added after the limits are set, so a change reported while the slider takes them cannot
    // reach SetSensitivity and pass for a drag. The flag is captured by value since the listener
    // outlasts this call.
    s->onValueChanged.AddListener([self, camera](float v) {
      if (auto* screen = self.get()) screen->SetSensitivity(camera, v);
    });
    // Starts at 380 + 460 = 840, just right of the 450 wide slider, and ends at 960, level with
    // the right edge of the choice buttons.
    Text* value = Label(root, fmt::format("Options{}Value", name), {kLeftX + 460, y - 60, kLeftW - 460, 56},
                        "", 34, Color::white(), TextAnchor::MiddleRight);
    return std::pair{Ref<Slider>(s), Ref<Text>(value)};
  };
  std::tie(steeringSlider_, steeringValue_) =
      slider(false, "SteeringSensitivity", "Steering sensitivity", 440);
  std::tie(cameraSlider_, cameraValue_) = slider(true, "CameraSensitivity", "Camera sensitivity", 320);

  // The controls, to read: what each does on keys and on touch.
  Label(root, "OptionsControlsTitle", {kTableX, 860, 540, 44}, "Controls", 34, kLabelColor);
  const float cols[] = {kTableX, kTableX + 215, kTableX + 320};
  const float widths[] = {215, 105, 245};
  Label(root, "OptionsControlsKeysHead", {cols[1], 812, widths[1], 40}, "Keys", 24, kLabelColor,
        TextAnchor::MiddleLeft, true);
  Label(root, "OptionsControlsTouchHead", {cols[2], 812, widths[2], 40}, "Touch", 24, kLabelColor,
        TextAnchor::MiddleLeft, true);
  for (size_t i = 0; i < kControls.size(); ++i) {
    // Rows go down by 44: the first at 766, the tenth at 766 - 9 * 44 = 370. The note below has
    // its top at 340, so one more row would run into it.
    const float y = 766 - static_cast<float>(i) * 44;
    const ControlLine& line = kControls[i];
    const std::string row = fmt::format("OptionsControl{}", i);
    Label(root, row + "Action", {cols[0], y, widths[0], 42}, line.action, 24, Color::white());
    Label(root, row + "Keys", {cols[1], y, widths[1], 42}, line.keys, 24, kLabelColor);
    Label(root, row + "Touch", {cols[2], y, widths[2], 42}, line.touch, 24, kLabelColor);
  }
  Label(root, "OptionsControlsNote", {kTableX, 300, 560, 40}, "The arrow keys drive and steer too.", 24,
        kLabelColor);

  Button* done = MakeButton(root, "OptionsDoneButton", {810, 100, 300, 110}, "Done", kDone, &unused);
  done->onClick.AddListener([self] {
    if (auto* s = self.get()) s->Close();
  });
  // The screen lies over whatever it was opened from, so its Done comes before their buttons.
  if (auto* keys = backKey.get()) keys->buttons.insert(keys->buttons.begin(), Ref<Button>(done));
}

// Turns a button's index into the option of its row. For the unit, 1 is mph; the steering index is
// cast straight to the enum, so that row's order in Build has to match TouchSteeringMode. The
// whole of options_ is saved, so a slider change still waiting is stored with it.
void OptionsScreen::Choose(Row row, int value) {
  ClickSound();
  switch (row) {
    case Row::Quality:
      options_.quality = value;
      break;
    case Row::Unit:
      options_.mph = value == 1;
      break;
    case Row::Steering:
      options_.steering = static_cast<TouchSteeringMode>(value);
      break;
  }
  Changed(true);
}

void OptionsScreen::SetSensitivity(bool camera, float value) {
  // Whole steps, so the number shown is the one stored.
  const float v = GameOptions::ClampSensitivity(std::round(value / kSensitivityStep) * kSensitivityStep);
  (camera ? options_.cameraSensitivity : options_.steeringSensitivity) = v;
  Changed(false);
}

// The scene gets the options either way; the flag only decides about the store. After a false,
// unsaved_ stays set until a Changed(true), which Close and OnApplicationPause make when they find
// it set.
void OptionsScreen::Changed(bool save) {
  Refresh();
  OptionsApplier::ApplyEverywhere(options_);
  if (save) {
    options_.Save();
    unsaved_ = false;
  } else {
    unsaved_ = true;
  }
}

// Writes options_ into the widgets and reads nothing back. A stored quality that matches none of
// its buttons leaves them all in the unchosen colour.
void OptionsScreen::Refresh() {
  for (const Choice& c : choices_) {
    const int current = c.row == Row::Quality ? options_.quality
                        : c.row == Row::Unit  ? (options_.mph ? 1 : 0)
                                              : static_cast<int>(options_.steering);
    if (auto* image = c.image.get()) image->color = c.value == current ? kChosen : kUnchosen;
  }
  if (auto* t = qualityValue_.get()) t->text = QualityName(options_.quality);
  // Set without notifying, since a notification would run SetSensitivity, Changed and this method
  // again, and would mark the options unsaved merely because the screen opened. During a drag this
  // also puts the slider on the rounded value.
  if (auto* s = steeringSlider_.get()) s->SetValueWithoutNotify(options_.steeringSensitivity);
  if (auto* s = cameraSlider_.get()) s->SetValueWithoutNotify(options_.cameraSensitivity);
  if (auto* t = steeringValue_.get()) t->text = Times(options_.steeringSensitivity);
  if (auto* t = cameraValue_.get()) t->text = Times(options_.cameraSensitivity);
}

}  // namespace freeride
