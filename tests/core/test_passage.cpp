/*
 * Tests Passage<Lot>, which hands lots to the caller through Suivant() in the order they were
 * filled. The lots are filled either by a helper thread or in place when Fils_Refuses keeps any
 * thread from starting. A fill callback returning false ends the stream, and Suivant then returns
 * nullptr. An exception thrown while filling or finishing a lot reaches the caller only after
 * every lot made before it. An optional second callback finishes each lot, and a work form pushes
 * lots through Envoi::Envoie instead. Each test runs once for each parameter value.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Passage.h"

namespace arbrelio {
namespace {

// Every test runs with a helper, then as when no thread can start.
class Passages : public ::testing::TestWithParam<bool> {
 protected:
  // A true parameter sets Fils_Refuses so no helper thread can start, and sur_place() is then
  // expected to report true.
  void SetUp() override { Fils_Refuses = GetParam(); }
  // Resets the flag so it does not carry over into later tests.
  void TearDown() override { Fils_Refuses = false; }
};

struct Lot {
  int numero = -1;
  std::string texte;
  int acheve = 0;  // times finished
};

TEST_P(Passages, LotsEnOrdreBornesPuisEchecApresLesLotsAvant) {
  constexpr std::size_t Places = 3;
  std::atomic<int> remplis{0}, recus{0};
  std::atomic<int> avance_max{0};
  Passage<Lot> passage("essai", Places, [&](Lot& lot) {
    const int n = remplis++;
    // n minus recus counts lots filled beyond those the test has taken; at the end it is checked
    // against Places + 1.
    avance_max = std::max(avance_max.load(), n - recus.load());
    // The 41st fill throws, so lots 0 to 39 must arrive first and the next Suivant must rethrow
    // this exact message.
    if (n == 40) throw std::runtime_error("panne au lot 40");
    lot.numero = n;
    lot.texte.assign(static_cast<std::size_t>(n % 7), 'x');
    return true;
  });
  EXPECT_EQ(passage.sur_place(), GetParam());
  for (int attendu = 0; attendu < 40; ++attendu) {
    const Lot* lot = passage.Suivant();
    ASSERT_NE(lot, nullptr);
    EXPECT_EQ(lot->numero, attendu);
    EXPECT_EQ(lot->texte, std::string(static_cast<std::size_t>(attendu % 7), 'x'));
    ++recus;
  }
  EXPECT_THROW(
      {
        try {
          passage.Suivant();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "panne au lot 40");
          throw;
        }
      },
      std::runtime_error);
  // Never more filled ahead than there are places (the one in hand apart).
  EXPECT_LE(avance_max.load(), static_cast<int>(Places) + 1);
}

TEST_P(Passages, FinSansLotEtFinApresLeDernier) {
  Passage<Lot> vide("essai", 2, [](Lot&) { return false; });
  EXPECT_EQ(vide.Suivant(), nullptr);
  EXPECT_EQ(vide.Suivant(), nullptr);

  int n = 0;
  Passage<Lot> trois("essai", 2, [&n](Lot& lot) {
    lot.numero = n;
    return n++ < 3;
  });
  // numero is written before the check, and the fill returns true for n 0, 1 and 2 but false at 3,
  // so exactly three lots come out.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(trois.Suivant()->numero, i);
  EXPECT_EQ(trois.Suivant(), nullptr);
}

TEST_P(Passages, ArreteEtAttendSansFin) {
  std::atomic<int> remplis{0};
  {
    Passage<Lot> sans_fin("essai", 2, [&](Lot& lot) {
      lot.numero = remplis++;
      return true;
    });
    ASSERT_EQ(sans_fin.Suivant()->numero, 0);
  }
  // Destroyed: the helper is joined, nothing fills any more.
  const int apres = remplis.load();
  // Leaves time for a helper that was still running to show up as extra fills.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(remplis.load(), apres);
  EXPECT_LE(apres, 4);
}

TEST_P(Passages, ChaqueLotAcheveUneFoisParLUnOuLAutre) {
  constexpr int Nb = 500;
  int n = 0;
  Passage<Lot> passage(
      "essai", 4,
      [&n](Lot& lot) {
        if (n == Nb) return false;
        lot.numero = n++;
        lot.acheve = 0;
        lot.texte.clear();
        return true;
      },
      [](Lot& lot) {
        ++lot.acheve;
        lot.texte = std::to_string(lot.numero * 2);
      });
  for (int i = 0; i < Nb; ++i) {
    const Lot* lot = passage.Suivant();
    ASSERT_NE(lot, nullptr);
    EXPECT_EQ(lot->numero, i);
    // The fill resets acheve to 0, so a value of 1 shows the finish callback ran exactly once per
    // lot, whichever side ran it.
    EXPECT_EQ(lot->acheve, 1);
    EXPECT_EQ(lot->texte, std::to_string(i * 2));
  }
  EXPECT_EQ(passage.Suivant(), nullptr);
}

TEST_P(Passages, EchecDUnAchevementDonneApresLesLotsAvant) {
  int n = 0;
  Passage<Lot> passage(
      "essai", 4,
      [&n](Lot& lot) {
        lot.numero = n++;
        return true;
      },
      [](Lot& lot) {
        if (lot.numero == 9) throw std::runtime_error("achèvement");
      });
  for (int i = 0; i < 9; ++i) ASSERT_EQ(passage.Suivant()->numero, i);
  // The finish of lot 9 throws, so lots 0 to 8 are received before the exception.
  EXPECT_THROW(passage.Suivant(), std::runtime_error);
}

TEST_P(Passages, EnvoisAuFilDuTravail) {
  // A work that sends as it goes: lots in order, the failure after them.
  Passage<Lot> passage("essai", 2, [](Passage<Lot>::Envoi& envoi) {
    Lot lot;
    for (int i = 0; i < 100; ++i) {
      lot.numero = i;
      lot.texte = std::to_string(i);
      // Envoie returns false once the receiver takes no more lots, and the work then ends without
      // throwing.
      if (!envoi.Envoie(lot)) return;
    }
    throw std::runtime_error("fin en panne");
  });
  for (int i = 0; i < 100; ++i) {
    const Lot* lot = passage.Suivant();
    ASSERT_NE(lot, nullptr);
    EXPECT_EQ(lot->numero, i);
    EXPECT_EQ(lot->texte, std::to_string(i));
  }
  EXPECT_THROW(passage.Suivant(), std::runtime_error);
}

TEST_P(Passages, EnvoiApresLeDepartDuReceveur) {
  std::atomic<bool> refuse{false};
  {
    Passage<Lot> passage("essai", 1, [&refuse](Passage<Lot>::Envoi& envoi) {
      Lot lot;
      for (int i = 0; i < 1000000; ++i) {
        lot.numero = i;
        if (!envoi.Envoie(lot)) {
          refuse = envoi.arrete();
          return;
        }
      }
    });
    // With a helper, one lot is taken before the passage is destroyed. In place, it is destroyed
    // without any Suivant call.
    if (!GetParam()) {
      ASSERT_EQ(passage.Suivant()->numero, 0);
    }
  }
  // refuse is expected true only with a helper, where destruction stops a work that is still
  // sending and arrete() reports it.
  EXPECT_EQ(refuse.load(), !GetParam());
}

INSTANTIATE_TEST_SUITE_P(AvecEtSansFil, Passages, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& parametre) {
                           // Names each instance by mode: a true parameter means no thread.
                           return parametre.param ? "sans_fil" : "avec_fil";
                         });

}  // namespace
}  // namespace arbrelio
