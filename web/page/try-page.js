module.exports = require('../engine');
