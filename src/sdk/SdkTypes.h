// Registers the SDK components for scene loading.
#pragma once

void RegisterSdkTypes();
