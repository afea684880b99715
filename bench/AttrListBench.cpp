// The attribute list over a layer of 1,000,000 points: opening the window (rows listed, the
// first screen of cells drawn) and sorting it by a text column (the title: mixed kana,
// kanji and digits, so that most keys are converted to CP932 for the comparison). Goals:
// open under 0.5 s, sort under 2 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "attributes/ui/AttrListModel.h"
#include "attributes/ui/CAtrListDlg.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"

namespace {

constexpr int kObjects = 1000000;
constexpr int kTitleColumn = 2;

class QuietHost : public DataWindowHost {
 public:
  QWidget* MainWindow() const override { return nullptr; }
  bool IsEditLayer(const Gen&) const override { return true; }
  bool IsReadOnly(const Gen&) const override { return false; }
  bool CentreOnRect(const FRECT&) override { return false; }
  void InvalidateLayer(Gen&) override {}
  void DeleteSelection(Gen&) override {}
  void CopySelection(Gen&) override {}
  void AfterAttributeChange(Gen&, QWidget*) override {}
  void AfterRecordPaste(Gen&) override {}
  void Undo() override {}
  void Redo() override {}
  void ShowInfoWindowFor(Gen&, int) override {}
  void SendSelectedKeywords() override {}
  std::vector<const QWidget*> OtherAttrListWindows(const Gen&) const override { return {}; }
};

struct BigLayer {
  BigLayer() {
    const char* words[] = {"公園", "こうえん", "ｺｳｴﾝ", "駅", "学校", "Park", "病院", "図書館"};
    std::mt19937 random(7);
    layer.SetGeometryKind(kKindPoint);
    layer.ReservePoints(kObjects);
    layer.Attributes().reserve(kObjects + 1);
    layer.Attributes().emplace_back();
    for (int i = 0; i < kObjects; ++i) {
      GenPoint p;
      p.id = i + 1;
      p.x = 129.0 + (i % 1000) * 0.013;
      p.y = 31.0 + (i / 1000) * 0.011;
      layer.AppendPoint(p);
      GENATR record;
      record.fields[kAttrTitle] = std::string(words[random() % 8]) + std::to_string(random() % 100000);
      record.fields[kAttrRegistrationDate] = "2024/04/01";
      layer.Attributes().push_back(std::move(record));
    }
    auto made = std::make_unique<GenDraw>(&layer, nullptr, nullptr);
    drawer = made.get();
    auto windows = std::make_unique<GenDataWindows>(host, layer, *drawer);
    owner = windows.get();
    drawer->SetDataWindows(std::move(windows));
    layer.SetDrawer(std::move(made));
  }
  QuietHost host;
  Gen layer;
  GenDraw* drawer = nullptr;
  GenDataWindows* owner = nullptr;
};

// Made on first use and dropped before the application goes (its windows need it).
std::unique_ptr<BigLayer>& LayerHolder() {
  static std::unique_ptr<BigLayer> big;
  return big;
}

BigLayer& Layer() {
  if (!LayerHolder()) LayerHolder() = std::make_unique<BigLayer>();
  return *LayerHolder();
}

// A new window object each time: made, filled and shown, its first screen painted.
void BM_OpenAttrList(benchmark::State& state) {
  BigLayer& big = Layer();
  for (auto _ : state) {
    auto windows = std::make_unique<GenDataWindows>(big.host, big.layer, *big.drawer);
    windows->ShowAttrList(true);
    windows->AttrList()->List()->viewport()->repaint();
    benchmark::DoNotOptimize(windows->AttrList()->Model().rowCount());
    state.PauseTiming();
    windows.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAttrList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The title column clicked: ascending, then descending, then ascending again ...
void BM_SortTextColumn(benchmark::State& state) {
  BigLayer& big = Layer();
  big.owner->ShowAttrList(true);
  CAtrListDlg* list = big.owner->AttrList();
  for (auto _ : state) {
    list->OnColumnClicked(kTitleColumn);
    list->List()->viewport()->repaint();
  }
}
BENCHMARK(BM_SortTextColumn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  LayerHolder().reset();
  return 0;
}
