/*
 * Tests a shop purchase from click to restart. An affordable click takes the price, saves the
 * game, plays a sound, hides the button and stores a preference key so that it stays hidden next
 * time. A refused click changes no coins and shows a message for three seconds. The shop helper
 * builds these pieces, and the tests vary price, balance, button and wallet.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Preferences.h"
#include "engine/ui/Button.h"
#include "game/economy/GastarMoedas.h"
#include "tests/game/economy/EconomyTest.h"

using namespace zav;
using Strings = std::vector<std::string>;

namespace {

class GastarMoedasTest : public test::EconomyTest {
protected:
    // The world owns these objects; the pointers end with it, and button is null for a shop built
    // without one.
    struct Shop {
        GastarMoedas* purchase;
        Button* button;
        AudioSource* sound;
        SceneObject* message;
    };
    // A purchase object `name` with its own button, a purchase sound and a hidden message.
    Shop shop(World& w, const std::string& name, std::int32_t price, bool withButton = true) {
        SceneObject& buttonObject = w.createObject(name + " Button");
        Button* button = withButton ? &buttonObject.addComponent<Button>() : nullptr;
        auto& sound = w.createObject("Som").addComponent<AudioSource>();
        // Silent until played, so isPlaying later proves that the purchase started it.
        sound.playWhenEnabled = false;
        sound.clip = {"content/audio/compra.wav", 1.0f};
        SceneObject& message = w.createObject("Saldo insuficiente");
        message.setActive(false);
        // Fields are filled in before awaken, so the component finds its button and price when its
        // lifecycle starts.
        SceneObject& o = w.createObjectLoading(name);
        auto& g = o.addComponent<GastarMoedas>();
        g.botaoGastar = button;
        g.valorGasto = price;
        g.somCompra = &sound;
        g.mensagemSaldoInsuficiente = &message;
        w.awaken({&o});
        return {&g, button, &sound, &message};
    }
};

}  // namespace

TEST_F(GastarMoedasTest, APriceEqualToTheBalanceBuysHidesAndIsRemembered) {
    ManagerCoin& w = wallet(120);
    Shop s = shop(world, "Capacete", 120);
    frames(1);
    // The key is built from the purchase object's name, not from its button, which is called
    // \"Capacete Button\".
    EXPECT_EQ(s.purchase->botaoID, "BotaoGasto_Capacete");
    log.clear();
    s.button->click();
    EXPECT_EQ(w.carteira, 0);
    EXPECT_EQ(w.totalGasto, 120);
    EXPECT_EQ(logTexts(), (Strings{"Jogo salvo com sucesso!", "Dados salvos com sucesso!"}));  // no spend message
    EXPECT_EQ(stored(), (SaveData{0, 0, 120, 0, 0}));
    EXPECT_TRUE(s.sound->isPlaying());
    EXPECT_FALSE(s.button->object().activeSelf());
    // The fallback of 1 makes the check fail if the key was not written.
    EXPECT_EQ(Preferences::getInt("BotaoGasto_Capacete", 1), 0);
}

TEST_F(GastarMoedasTest, APriceOfZeroIsAlwaysAcceptedAndStillHidesAndSaves) {
    ManagerCoin& w = wallet(0);
    Shop s = shop(world, "Gratis", 0);
    frames(1);
    s.button->click();
    EXPECT_EQ(w.carteira, 0);
    EXPECT_TRUE(stored());
    EXPECT_FALSE(s.button->object().activeSelf());
}

TEST_F(GastarMoedasTest, ARefusedClickShowsTheMessageForThreeSecondsFromTheFirstClick) {
    ManagerCoin& w = wallet(10);
    // One coin more than the balance, the smallest price that must be refused.
    Shop s = shop(world, "Oculos", 11);
    frames(1);
    double firstClick = world.time().time;
    log.clear();
    s.button->click();
    EXPECT_EQ(logTexts(), Strings{"Saldo insuficiente para essa compra!"});
    EXPECT_TRUE(s.message->activeSelf());
    runFor(static_cast<float>(firstClick + 1.0));
    s.button->click();  // a second hide is scheduled; the first still ends the message
    // The first click's hide is due at 3.0 s and the second's at 4.0 s. The message is still up at
    // 2.95 s and gone at 3.0 s, so the second click does not extend it.
    runFor(static_cast<float>(firstClick + 2.95));
    EXPECT_TRUE(s.message->activeSelf());
    runFor(static_cast<float>(firstClick + 3.0));
    EXPECT_FALSE(s.message->activeSelf());
    EXPECT_EQ(w.carteira, 10);
    EXPECT_FALSE(stored());
    EXPECT_FALSE(Preferences::hasKey("BotaoGasto_Oculos"));
    EXPECT_TRUE(s.button->object().activeSelf());
}

TEST_F(GastarMoedasTest, ABoughtButtonStaysHiddenAfterARestartAlsoUnderTheSameName) {
    wallet(50);
    Shop s = shop(world, "Mascara", 30);
    frames(1);
    s.button->click();

    // Destroys the first world, so the pointers in s are no longer valid from here on.
    worldPtr = std::make_unique<World>();  // the game starts again
    Preferences::reload();
    World& again = *worldPtr;
    store({20, 0, 30, 0, 0});
    SceneObject& walletObject = again.createObject("ManagerCoin");
    walletObject.addComponent<ManagerCoin>();
    Shop first = shop(again, "Mascara", 30);
    // Its price of 5 is within the saved 20 coins, yet it counts as bought, because the shared
    // name gives the same key.
    Shop twin = shop(again, "Mascara", 5);
    again.step(1.0f / 60);
    EXPECT_FALSE(first.button->object().activeSelf());
    EXPECT_FALSE(twin.button->object().activeSelf());
    EXPECT_EQ(first.button->onClick.listenerCount(), 0u);
}

TEST_F(GastarMoedasTest, WithoutAButtonThePurchaseIsNotRemembered) {
    ManagerCoin& w = wallet(50);
    Shop s = shop(world, "Sem botao", 30, false);
    frames(1);
    // Called directly, as there is no button to click. The coins are still spent, 50 - 30 = 20,
    // but no key is stored.
    s.purchase->TentarGastarMoedas();
    EXPECT_EQ(w.carteira, 20);
    EXPECT_FALSE(Preferences::hasKey("BotaoGasto_Sem botao"));
}

TEST_F(GastarMoedasTest, WithoutAWalletTheClickIsRefused) {
    // A price of zero, accepted with an empty wallet, is still refused when there is no wallet at
    // all.
    Shop s = shop(world, "Bone", 0);
    frames(1);
    s.button->click();
    EXPECT_TRUE(log.contains("Saldo insuficiente para essa compra!"));
    EXPECT_TRUE(s.message->activeSelf());
    EXPECT_TRUE(s.button->object().activeSelf());
}
