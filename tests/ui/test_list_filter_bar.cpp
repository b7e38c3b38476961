// The bar over the list: Ctrl+F opens it on the search, the search and the
// quick filters narrow the list, Escape empties and then closes it, and
// the sort key is kept.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "MenuFixture.h"
#include "ui/ListFilterBar.h"

namespace {

class FilterBarTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    mainWindow->show();
    mainWindow->activateWindow();
    QApplication::setActiveWindow(mainWindow.get());
    publish(makeServer(addressA, "Quiet", 0));
    ServerRef busy = makeServer(addressB, "Busy", 3);
    busy->players[2]->name = "Captain Rotor";
    publish(busy);
    publish(makeServer(addressC, "Middle", 2));
    redraw();
  }

  ListFilterBar& bar() { return *mainWindow->filterBar(); }

  std::vector<uint32_t> shownAddresses() {
    redraw();
    std::vector<uint32_t> out;
    for (const ListBand& band : list().layout()) out.push_back(band.server->address);
    return out;
  }

  void escapeInSearch() {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(bar().searchField(), &escape);
  }

  const uint32_t addressA = addressOf({10, 0, 0, 1});
  const uint32_t addressB = addressOf({10, 0, 0, 2});
  const uint32_t addressC = addressOf({10, 0, 0, 3});
};

TEST_F(FilterBarTest, CtrlFOpensTheSearchAndEscapeEmptiesThenClosesIt) {
  EXPECT_TRUE(bar().isHidden());
  const int listTop = list().y();
  ASSERT_EQ(bar().findAction()->shortcut(), QKeySequence(QKeySequence::Find));
  EXPECT_TRUE(mainWindow->actions().contains(bar().findAction()));
  bar().findAction()->trigger();
  EXPECT_FALSE(bar().isHidden());
  EXPECT_EQ(QApplication::focusWidget(), bar().searchField());
  EXPECT_GT(list().y(), listTop);  // the bar sits over the list, not on it

  bar().searchField()->setText("rotor");  // a player, in any case
  EXPECT_EQ(shownAddresses(), std::vector<uint32_t>{addressB});
  escapeInSearch();
  EXPECT_TRUE(bar().searchField()->text().isEmpty());
  EXPECT_EQ(shownAddresses(), (std::vector<uint32_t>{addressA, addressB, addressC}));
  EXPECT_FALSE(bar().isHidden());
  escapeInSearch();
  EXPECT_TRUE(bar().isHidden());
  EXPECT_EQ(list().y(), listTop);
}

TEST_F(FilterBarTest, QuickFiltersNarrowTheListAndClosingEndsThem) {
  bar().openForSearch();
  bar().notEmptyBox()->setChecked(true);
  EXPECT_EQ(shownAddresses(), (std::vector<uint32_t>{addressB, addressC}));
  bar().closeBar();
  EXPECT_FALSE(bar().notEmptyBox()->isChecked());
  EXPECT_EQ(shownAddresses(), (std::vector<uint32_t>{addressA, addressB, addressC}));
}

TEST_F(FilterBarTest, TheSortIsKeptAndKeepsTheBarOpen) {
  bar().openForSearch();
  bar().sortBox()->setCurrentIndex(1);  // "Players"
  emit bar().sortBox()->activated(1);
  EXPECT_EQ(shownAddresses(), (std::vector<uint32_t>{addressB, addressC, addressA}));
  EXPECT_EQ(mainWindow->currentSettings().listSort, ListSort::Players);
  bar().closeBar();
  EXPECT_FALSE(bar().isHidden());  // the order it explains is still in force

  // A window started with the kept sort shows it at once.
  mainWindow->filterBar()->setSort(ListSort::FirstHeard);
  bar().closeBar();
  ASSERT_TRUE(bar().isHidden());
  bar().setSort(ListSort::Name);
  EXPECT_FALSE(bar().isHidden());
  EXPECT_EQ(shownAddresses(), (std::vector<uint32_t>{addressB, addressC, addressA}));
}

}  // namespace
