// A script asset: served as JavaScript.
window.scriptAssetRan = true;
