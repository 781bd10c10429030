/*
 * Takes a purchase from request to delivery. BuyProductID looks the product up, keeps the caller's
 * handler in the single BuyCallBack slot and passes the product to the SDK bridge. The SDK's
 * answer comes back later through OnPurchaseSuccess, CheckPayCallBack or OnPurchaseFailed; the
 * first two meet in AddGoodsByProductID, which runs the handler, adds the price to the paid total
 * and reports the order. Lookups and delivery depend on StoreProduct, so the table must be built
 * before anything can be bought.
 */
#include "sdk/PurchaserManager.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/platform/PreferencesStore.h"
#include "sdk/InlandSdkTools.h"

namespace {
// Each engine starts with no product being bought and none configured.
[[maybe_unused]] const bool g_purchaserResetRegistered =
    engine::AddProcessReset([] { PurchaserManager::instance().Reset(); });
}  // namespace

PurchaserManager& PurchaserManager::instance() {
    static PurchaserManager m_instance;
    return m_instance;
}

float PurchaserManager::NOAD_MONETARY() {
    InlandSdkTools* sdk = InlandSdkTools::instance();
    return sdk ? sdk->GetNoAdAmount() : 0.0f;
}

void PurchaserManager::Initialize() {
    // Copies the list, so later edits to configuredProducts do not reach the table. An existing
    // table is kept, even the empty one GetAllProduct makes when it is called first.
    if (!StoreProduct) StoreProduct = configuredProducts;
}

std::vector<Product>& PurchaserManager::GetAllProduct() {
    if (!StoreProduct) {
        spdlog::info("需要修改的地方");
        StoreProduct.emplace();
    }
    return *StoreProduct;
}

// The pointer aims into StoreProduct: growing the vector or calling Reset leaves it dangling, so
// use it at once.
const Product* PurchaserManager::GetProductsByID(const std::string& storeid) const {
    if (!StoreProduct) return nullptr;
    for (const Product& p : *StoreProduct)
        if (p.productId == storeid) return &p;
    return nullptr;
}

Product PurchaserManager::IniProduct(const std::string& productId, const std::string& productType,
                                     const std::string& productName, const std::string& productDesc, int price,
                                     int num) {
    Product p;
    p.productId = productId;
    p.productType = productType;
    p.productName = productName;
    p.productDesc = productDesc;
    p.price = price;
    p.num = num;
    return p;
}

bool PurchaserManager::BuyProductID(const std::string& storeid, BuyHandler callBack) {
    if (!StoreProduct) {
        spdlog::info("BuyProductID FAIL. Not initialized.");
        return false;
    }
    const Product* product = GetProductsByID(storeid);
    if (!product) {
        spdlog::info("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        return false;
    }
    // Stored before the SDK is called, so an answer that arrives during the call finds it. A
    // handler still waiting from an earlier purchase is replaced.
    BuyCallBack = std::move(callBack);
    if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->BuyProduct(*product);
    spdlog::info("Purchasing product asychronously: '{0}'", product->productName);
    return true;
}

void PurchaserManager::OnPurchaseSuccess(const std::string& productId) {
    spdlog::info("购买成功回调{}", productId);
    // The flag reaches the SDK as isReOrder: false for a purchase just made, true from
    // CheckPayCallBack.
    AddGoodsByProductID(productId, false);
}

void PurchaserManager::CheckPayCallBack(const std::string& productId) { AddGoodsByProductID(productId, true); }

void PurchaserManager::OnPurchaseFailed(const std::string& msg) {
    spdlog::info("购买失败回调{}", msg);
    BuyCallBack = nullptr;
}

void PurchaserManager::UseRedemptionSuccess(const std::string&) {}

void PurchaserManager::UseRedemptionFailed(const std::string& msg) { spdlog::info("CDKEY兑换失败:{}", msg); }

void PurchaserManager::AddGoodsByProductID(const std::string& productId, bool state) {
    if (productId.empty()) {
        spdlog::error("这里提示错误的商品信息");
        return;
    }
    // Before the table exists there is nothing to deliver; the order still ends the pending purchase.
    if (StoreProduct) {
        for (const Product& p : *StoreProduct) {
            if (p.productId != productId) continue;
            if (BuyCallBack) {
                // Moved to a local and the slot emptied before the call, since a moved-from
                // std::function has no guaranteed state; a nested delivery cannot run it twice.
                BuyHandler run = std::move(BuyCallBack);
                BuyCallBack = nullptr;
                run(*GetProductsByID(productId));
            }
            AddMonetary(static_cast<float>(p.price));
            // Reported last: if the handler throws, the order stays unreported.
            if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->reportOrderComplete(p.productId, state);
            break;
        }
    }
    // Also reached for an id the table lacks, where the handler is dropped without running.
    BuyCallBack = nullptr;
}

void PurchaserManager::AddMonetary(float value) {
    // The base is the SDK's total, not the stored figure: with 30 reported and a price of 6, 36 is
    // stored.
    engine::PreferencesStore::Instance().SetFloat(key_allMonetary, GetAllMonetary() + value);
    eventUpdateAllMonetary.Invoke();
}

float PurchaserManager::GetAllMonetary() const {
    InlandSdkTools* sdk = InlandSdkTools::instance();
    return sdk ? sdk->GetPayAmount() : 0.0f;
}

void PurchaserManager::UseRedemptionCode(const std::string& code) {
    if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->UseCDKEY(code);
}

void PurchaserManager::Reset() {
    StoreProduct.reset();
    BuyCallBack = nullptr;
    configuredProducts.clear();
}
