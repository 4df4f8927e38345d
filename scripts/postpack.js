#!/usr/bin/env node
'use strict';

// After packing: remove the prebuilds/ folder that prepack.js made, so the
// checkout goes back to building from source.

const fs = require('fs');
const path = require('path');

fs.rmSync(path.join(__dirname, '..', 'prebuilds'), { recursive: true, force: true });
