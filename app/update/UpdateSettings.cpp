/*
 * Gathers the update's addresses and signer rules from the machine-wide product values into one
 * record, returned by value; nothing is kept here, so each call asks Product_Settings for all five
 * again.
 */
#include "UpdateSettings.h"

#include "Product_Settings.h"

UpdateSettings UpdateSettings::Load()
{
    UpdateSettings settings;
    settings.service_url = Product_Settings::Machine_Text(Product_Settings::Update_Service);
    settings.service_namespace = Product_Settings::Machine_Text(Product_Settings::Update_Namespace);
    settings.download_host = Product_Settings::Machine_Text(Product_Settings::Update_Download_Host);
    settings.publisher = Product_Settings::Machine_Text(Product_Settings::Update_Publisher);
    settings.publisher_pins = Product_Settings::Machine_Text(Product_Settings::Update_Publisher_Sha256);
    return settings;
}
