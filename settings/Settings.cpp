// placeholder until the settings unit exists
