// SPDX-License-Identifier: GPL-3.0-or-later
// The lock of the working folder: one holder at a time, released with its
// holder, and a refusal that names the folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "runs/verrou.h"

using namespace balsorine;
namespace fs = std::filesystem;

TEST(Verrou, UnSeulDetenteurParDossier) {
  const fs::path dossier = fs::temp_directory_path() / "balsorine_test_verrou";
  fs::remove_all(dossier);
  fs::create_directories(dossier);
  {
    VerrouDossier premier, second;
    ASSERT_TRUE(premier.Prendre(dossier)) << premier.Message();
    EXPECT_TRUE(premier.Prendre(dossier));  // already held: no change
    EXPECT_FALSE(second.Prendre(dossier));
    EXPECT_TRUE(second.Occupe());
    EXPECT_NE(second.Message().find(fs::canonical(dossier).string()), std::string::npos) << second.Message();
    EXPECT_NE(second.Message().find("déjà utilisé"), std::string::npos) << second.Message();
    premier.Relacher();
    EXPECT_TRUE(second.Prendre(dossier)) << second.Message();
    EXPECT_FALSE(second.Occupe());
  }
  VerrouDossier troisieme;  // the holder above is gone with its scope
  EXPECT_TRUE(troisieme.Prendre(dossier)) << troisieme.Message();
  fs::remove_all(dossier);
}

TEST(Verrou, DossierImpossible) {
  VerrouDossier v;
  EXPECT_FALSE(v.Prendre("/nonexistent/balsorine"));
  EXPECT_NE(v.Message().find("/nonexistent/balsorine"), std::string::npos) << v.Message();
  EXPECT_FALSE(v.Tenu());
  EXPECT_FALSE(v.Occupe());  // not held by another: the lock file cannot be made
}
