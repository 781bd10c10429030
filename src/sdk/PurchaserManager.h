// PurchaserManager: the products sold for real money, the purchase in
// progress, delivery when the SDK confirms payment, the paid totals behind the
// no-ads rule, and gift codes. Payment, order storage and restoring
// undelivered orders are the SDK's work.
//
// A plain object for the whole run, reached through instance(). Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "sdk/Product.h"

class PurchaserManager {
public:
    using BuyHandler = std::function<void(const Product&)>;

    static PurchaserManager& instance();

    // Fields, in declared order.
    std::optional<std::vector<Product>> StoreProduct;  // absent until built
    BuyHandler BuyCallBack;                            // the purchase in progress
    const std::string key_allMonetary = "key_allMonetary";
    static inline engine::Event<> eventUpdateAllMonetary;

    // The SDK's paid total at which ads stop; asked anew each time.
    static float NOAD_MONETARY();

    // Builds the table from the product list (empty in this game) once.
    void Initialize();
    bool IsInitialized() const { return StoreProduct.has_value(); }
    std::vector<Product>& GetAllProduct();
    // The first product with exactly this id; none before the table exists.
    const Product* GetProductsByID(const std::string& storeid) const;
    static Product IniProduct(const std::string& productId, const std::string& productType,
                              const std::string& productName, const std::string& productDesc, int price, int num);

    // Whether the purchase was handed to the SDK.
    bool BuyProductID(const std::string& storeid, BuyHandler callBack = {});

    // SDK callbacks, through the bridge.
    void OnPurchaseSuccess(const std::string& productId);
    void CheckPayCallBack(const std::string& productId);
    void OnPurchaseFailed(const std::string& msg);
    void UseRedemptionSuccess(const std::string& productId);
    void UseRedemptionFailed(const std::string& msg);

    void AddGoodsByProductID(const std::string& productId, bool state);
    void AddMonetary(float value);
    // The SDK's paid total; asked anew each time.
    float GetAllMonetary() const;
    void UseRedemptionCode(const std::string& code);

    // The product list the table is built from; empty in this game. Tests put their own.
    std::vector<Product> configuredProducts;

    // Back to the state of a fresh start, for tests.
    void Reset();
};
